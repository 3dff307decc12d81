#include "sound/SoundDirector.h"

#include <gtest/gtest.h>

#include "sound/SoundEmitter.h"

namespace {

TEST(SoundDirectorTest, EmittersAreMadeAndNothingPlaysWithoutASoundSystem)
{
    SoundDirector director;
    WorldPosition nowhere;
    nowhere.local = {1, 2, 3};
    SoundEmitter* emitter = director.CreateEmitterAt(2, nowhere);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetSubKind(), 2u);
    EXPECT_EQ(emitter->GetWorldPosition().local.x, 0.0f) << "no sector node: not moved";
    emitter->SetVolume(0.5f);
    emitter->SetPaused(true);
    EXPECT_EQ(emitter->GetEffectiveVolume(), 0.0f);
    emitter->SetPaused(false);
    EXPECT_EQ(emitter->GetEffectiveVolume(), 0.5f);
    emitter->Release();
    int sound = 0;
    EXPECT_FALSE(director.PlaySoundAt(&sound, nowhere, 0, 1.0f, 0.0f, nullptr, 0));
    EXPECT_FALSE(director.PlaySoundAt(nullptr, nowhere, 0, 1.0f, 0.0f, nullptr, 0));
}

}  // namespace

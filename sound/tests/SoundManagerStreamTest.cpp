#include "sound/SoundManager.h"

#include <gtest/gtest.h>

namespace {

class SoundManagerStreamTest : public ::testing::Test {
protected:
    void SetUp() override { manager = SoundManager::Create(); ASSERT_NE(manager, nullptr); }
    void TearDown() override { SoundManager::Destroy(); }

    SoundManager* manager = nullptr;
};

}  // namespace

TEST_F(SoundManagerStreamTest, CreateStreamRefusals)
{
    SoundHandle handle;
    EXPECT_EQ(manager->CreateStream(nullptr, "a.ogg"), kResultSoundNullHandle);
    EXPECT_EQ(manager->CreateStream(&handle, ""), kResultSoundUnknownCue);
    EXPECT_EQ(manager->CreateStream(&handle, nullptr), kResultSoundUnknownCue);
    EXPECT_FALSE(handle.IsSet());
    ASSERT_EQ(manager->CreateStream(&handle, "a.ogg"), kResultOk);
    EXPECT_EQ(manager->CreateStream(&handle, "b.ogg"), kResultSoundHandleInUse);
    manager->SetDisabled(true);
    SoundHandle other;
    EXPECT_EQ(manager->CreateStream(&other, "b.ogg"), kResultSoundDisabled);
    EXPECT_EQ(manager->PauseSound(&handle, 0.0f), kResultSoundDisabled);
    manager->SetDisabled(false);
    EXPECT_EQ(manager->PauseSound(&other, 0.0f), kResultSoundNullHandle);
}

TEST_F(SoundManagerStreamTest, AStreamKeepsItsPlayStateUntilReleased)
{
    SoundHandle handle;
    ASSERT_EQ(manager->CreateStream(&handle, "movie/a.ogg"), kResultOk);
    EXPECT_TRUE(manager->IsStreamLoaded(handle));
    EXPECT_FALSE(manager->IsSoundPlaying(handle));
    ASSERT_EQ(manager->PlaySound(&handle, 0, 1.0f, 0.0f, 2.5f), kResultOk);
    EXPECT_TRUE(manager->IsSoundPlaying(handle));
    EXPECT_EQ(manager->GetSoundPosition(handle), 2.5f);
    ASSERT_EQ(manager->PauseSound(&handle, 0.0f), kResultOk);
    EXPECT_TRUE(manager->IsSoundPaused(handle));
    EXPECT_FALSE(manager->IsSoundPlaying(handle));
    ASSERT_EQ(manager->ResumeSound(&handle, 0.0f), kResultOk);
    EXPECT_TRUE(manager->IsSoundPlaying(handle));

    // A seek within a millisecond of the position is no seek.
    ASSERT_EQ(manager->SeekSound(&handle, 2.5005f), kResultOk);
    EXPECT_EQ(manager->GetSoundPosition(handle), 2.5f);
    ASSERT_EQ(manager->SeekSound(&handle, 4.0f), kResultOk);
    EXPECT_EQ(manager->GetSoundPosition(handle), 4.0f);

    ASSERT_EQ(manager->StopSound(&handle, 0.0f), kResultOk);
    EXPECT_FALSE(manager->IsSoundPlaying(handle));
    const SoundHandle copy = handle;
    ASSERT_EQ(manager->ReleaseSound(&handle), kResultOk);
    EXPECT_FALSE(handle.IsSet());
    EXPECT_FALSE(manager->IsStreamLoaded(copy));
    EXPECT_TRUE(manager->IsSoundReleased(copy));

    // A new stream never takes the slot of the one released.
    SoundHandle next;
    ASSERT_EQ(manager->CreateStream(&next, "movie/b.ogg"), kResultOk);
    EXPECT_NE(next.slot, copy.slot);
    EXPECT_FALSE(manager->IsStreamLoaded(copy));
}

TEST_F(SoundManagerStreamTest, ShutdownGivesEveryStreamUp)
{
    SoundHandle handle;
    ASSERT_EQ(manager->CreateStream(&handle, "a.ogg"), kResultOk);
    EXPECT_FALSE(manager->IsSoundReleased(handle));
    manager->Shutdown();
    EXPECT_TRUE(manager->IsSoundReleased(handle));
    EXPECT_FALSE(manager->IsStreamLoaded(handle));
    EXPECT_TRUE(handle.IsSet()) << "the owner still holds its handle";
    EXPECT_EQ(manager->ReleaseSound(&handle), kResultOk);
    EXPECT_FALSE(handle.IsSet());
}

TEST(SoundManagerEnvironmentTest, TheSoundEnvironmentLivesWithTheManager)
{
    ASSERT_EQ(g_soundEnvironment, nullptr);
    SoundManager* manager = SoundManager::Create();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(g_soundEnvironment, nullptr);
    EXPECT_TRUE(g_soundEnvironment->UsesProbes());
    SoundManager::Destroy();
    EXPECT_EQ(g_soundEnvironment, nullptr);
}

#include "sound/SoundLoopSet.h"

#include <gtest/gtest.h>

namespace {

class SoundLoopSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = SoundManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { SoundManager::Destroy(); }

    // Fills handle i of the set with a playing sound (paused when asked).
    void Loop(SoundLoopSet& set, uint32_t i, bool paused = false)
    {
        SoundHandle* handle = set.GetHandle(i);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(manager->CreateStream(handle, "loop.ogg"), kResultOk);
        ASSERT_EQ(manager->PlaySound(handle, 0, 1.0f, 0.0f, 0.0f), kResultOk);
        if (paused) {
            ASSERT_EQ(manager->PauseSound(handle, 0.0f), kResultOk);
        }
    }

    SoundManager* manager = nullptr;
};

}  // namespace

TEST_F(SoundLoopSetTest, TheStepLetsGoOfLoopsThatNoLongerPlay)
{
    SoundLoopSet set;
    Loop(set, 0);
    Loop(set, 3, true);
    Loop(set, 8);
    EXPECT_EQ(set.GetHandle(9), nullptr);
    manager->StopSound(set.GetHandle(8), 0.0f);
    set.Update();
    EXPECT_EQ(set.GetHeldCount(), 2u) << "the stopped loop goes, the playing and the paused stay";
    EXPECT_FALSE(set.GetHandle(8)->IsSet());

    manager->Shutdown();
    set.Update();
    EXPECT_EQ(set.GetHeldCount(), 0u) << "slots the manager gave up are let go";
}

TEST_F(SoundLoopSetTest, StopEndsEveryLoopAndTheSetReleasesWhatItHoldsWhenDestroyed)
{
    SoundHandle kept;
    {
        SoundLoopSet set;
        Loop(set, 1);
        Loop(set, 2);
        kept = *set.GetHandle(2);
        set.Stop();
        EXPECT_EQ(set.GetHeldCount(), 0u);
        EXPECT_FALSE(manager->IsSoundPlaying(kept));
        EXPECT_TRUE(manager->IsSoundReleased(kept));

        Loop(set, 4);
        kept = *set.GetHandle(4);
    }
    EXPECT_TRUE(manager->IsSoundReleased(kept)) << "destruction releases the handle still held";
}

TEST_F(SoundLoopSetTest, WithoutAManagerNothingIsTouched)
{
    SoundLoopSet set;
    Loop(set, 0);
    SoundManager::Destroy();
    set.Update();
    EXPECT_EQ(set.GetHeldCount(), 1u);
    set.Stop();
    EXPECT_EQ(set.GetHeldCount(), 0u) << "the handles are cleared even so";
    manager = SoundManager::Create();
}

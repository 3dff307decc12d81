#include <gtest/gtest.h>

#include "physics/CharacterPhysicsManager.h"
#include "physics/CharacterPhysicsScheduler.h"
#include "physics/PhysicsCharacter.h"

namespace {

class CharacterPhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CharacterPhysicsManager::Create()); }
    void TearDown() override { CharacterPhysicsManager::Destroy(); }
};

TEST_F(CharacterPhysicsTest, TheManagerMakesItsSchedulerAndCountsItsCharacters)
{
    EXPECT_FALSE(CharacterPhysicsManager::Create()) << "one manager at a time";
    ASSERT_NE(g_characterPhysicsScheduler, nullptr);
    PhysicsCharacter* a = g_characterPhysicsManager->CreatePhysicsCharacter();
    PhysicsCharacter* b = g_characterPhysicsManager->CreatePhysicsCharacter();
    EXPECT_EQ(g_characterPhysicsManager->GetLiveCount(), 2u);
    g_characterPhysicsManager->ReleasePhysicsCharacter(a);
    g_characterPhysicsManager->ReleasePhysicsCharacter(nullptr);
    EXPECT_EQ(g_characterPhysicsManager->GetLiveCount(), 1u);
    g_characterPhysicsManager->ReleasePhysicsCharacter(b);
}

TEST_F(CharacterPhysicsTest, TheSchedulerRecordsItsStagesAndForgetsTheFrameAtItsEnd)
{
    CharacterPhysicsScheduler& scheduler = *g_characterPhysicsScheduler;
    PhysicsCharacter character;
    EXPECT_FALSE(scheduler.ScheduleCharacter(nullptr));
    EXPECT_TRUE(scheduler.ScheduleCharacter(&character));
    EXPECT_EQ(character.GetScheduledCount(), 1u);
    EXPECT_EQ(scheduler.GetFrameScheduledCount(), 1u);
    scheduler.WaitBackgroundJobs();
    scheduler.PassTimeStep(0.5f);
    scheduler.EndFrame();
    EXPECT_EQ(scheduler.GetRecord(), (std::vector<uint8_t>{24, 18, 22}));
    EXPECT_EQ(scheduler.GetLastTimeStep(), 0.5f);
    EXPECT_EQ(scheduler.GetFrameScheduledCount(), 0u);
    EXPECT_EQ(scheduler.GetScheduledCount(), 1u);
}

TEST(PhysicsCharacterTest, RefusesWhatItCannotHold)
{
    PhysicsCharacter character;
    Resource* const resource = reinterpret_cast<Resource*>(&character);
    SkeletonAttachEntry entries[4] = {{nullptr, "body", resource, true}, {"n_faceattach", "face", nullptr, false}};
    EXPECT_FALSE(character.SetSkeletons(entries, 2)) << "a skeleton without its resource";
    entries[1].skeleton = resource;
    EXPECT_TRUE(character.SetSkeletons(entries, 2));
    EXPECT_FALSE(character.SetSkeletons(entries, 4));
    EXPECT_FALSE(character.AddFeatureData(15, nullptr));
    EXPECT_TRUE(character.AddFeatureData(13, nullptr));
    EXPECT_EQ(character.GetFeatureMask(), 1u << 13);
    EXPECT_FALSE(character.SetAnimationEntry(32, resource));
    EXPECT_FALSE(character.SetLodData(0, resource));
    EXPECT_TRUE(character.SetLodData(4, resource));
    float values[2] = {0.25f, 0.5f};
    character.SetContactValues(values, 5);
    float out[2] = {};
    EXPECT_EQ(character.ReadContactValues(out, 2), 2u);
    EXPECT_EQ(out[1], 0.5f);
}

}  // namespace

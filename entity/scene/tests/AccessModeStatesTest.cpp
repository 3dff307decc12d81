#include "entity/scene/AccessModeStates.h"

#include <gtest/gtest.h>

#include "entity/scene/ScriptRequestFlags.h"
#include "entity/scene/ScriptServices.h"
#include "game/world/WorldObject.h"
#include "platform/core/Clock.h"
#include "platform/core/DeltaTimer.h"
#include "story/SceneScript.h"
#include "story/ScriptSystem.h"

namespace {

class ObjectScript final : public SceneScript {};

class AccessModeStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        ASSERT_TRUE(InstallScriptServices(*g_scriptSystem, &allocator));
        flags = ScriptRequestFlags::Get();
        ASSERT_TRUE(flags->AddHolder(&script.requestKey));
        owner.script = &script;
        machine.Start(&owner, &LookupAccessModeHandler);
    }
    void TearDown() override { DestroyWorldObject(g_scriptSystem); }
    void Step(double seconds)
    {
        DeltaTimer timer;
        timer.delta = int64_t(seconds * double(kClockUnitsPerSecond));
        machine.Send(StateMachine::kEventUpdate, &timer);
    }
    bool Holds(uint32_t flag) const { return flags->IsHeldBy(&script.requestKey, flag); }

    world_object_detail::DefaultAllocatorRef allocator;
    ScriptRequestFlags* flags = nullptr;
    ObjectScript script;
    AccessModeOwner owner;
    SimpleStateMachine machine;
};

TEST_F(AccessModeStatesTest, OpeningSettlesAfterHalfASecondAndEndsItsMarkAfterOneAndAHalf)
{
    owner.flags = 0x1 | AccessModeOwner::kSettled;
    machine.ChangeState(1);
    EXPECT_EQ(owner.flags, 0x1u | AccessModeOwner::kUpdateWanted | AccessModeOwner::kOpening);
    EXPECT_TRUE(Holds(8));
    EXPECT_FALSE(Holds(9));

    Step(0.25);
    EXPECT_FALSE(Holds(9));
    Step(0.25);
    EXPECT_TRUE(Holds(9)) << "settled at half a second";
    EXPECT_NE(owner.flags & AccessModeOwner::kSettled, 0u);
    EXPECT_EQ(owner.settleTimer, 0.0f);
    Step(0.5);
    EXPECT_NE(owner.flags & AccessModeOwner::kOpening, 0u);
    Step(0.6);
    EXPECT_EQ(owner.flags & AccessModeOwner::kOpening, 0u);
    EXPECT_EQ(owner.openingTimer, 0.0f);
    EXPECT_NE(owner.flags & AccessModeOwner::kUpdateWanted, 0u) << "the update stays wanted while open";

    machine.ChangeState(0);
    EXPECT_FALSE(Holds(8));
    EXPECT_FALSE(Holds(9));
    EXPECT_EQ(owner.flags, 0x1u) << "closing clears only the access-mode marks";
}

TEST_F(AccessModeStatesTest, LeavingBeforeHalfASecondNeverRequestsTheSecondFlag)
{
    machine.ChangeState(1);
    Step(0.4);
    machine.ChangeState(0);
    EXPECT_FALSE(Holds(9));
    EXPECT_FALSE(Holds(8));
    EXPECT_EQ(owner.settleTimer, 0.0f);
    EXPECT_EQ(owner.openingTimer, 0.0f);
    Step(1.0);
    EXPECT_FALSE(Holds(9)) << "the closed state has no timers";
}

TEST_F(AccessModeStatesTest, AnOwnerWithoutScriptTakesNoFlags)
{
    owner.script = nullptr;
    machine.ChangeState(1);
    Step(1.0);
    EXPECT_NE(owner.flags & AccessModeOwner::kSettled, 0u);
    EXPECT_FALSE(Holds(8));
    EXPECT_FALSE(Holds(9));
}

}  // namespace

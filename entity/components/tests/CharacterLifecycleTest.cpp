#include <gtest/gtest.h>

#include "entity/components/CharacterComponent.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

TEST(CharacterLifecycleTest, StateBitsSwitchedOffAreKeptAndStopTheSoundLoopsOnce)
{
    CharacterComponent c;
    c.OnEntityStateBit(EntityStateChange{3, 0, 0});
    EXPECT_EQ(c.stateOffBits, 1u << 3);
    EXPECT_EQ(c.soundLoopsStopped, 1);
    c.soundLoopsStopped = 0;
    c.OnEntityStateBit(EntityStateChange{5, 0, 0});
    EXPECT_EQ(c.soundLoopsStopped, 0) << "only the change from none to some stops them";
    c.OnEntityStateBit(EntityStateChange{3, 1, 0});
    EXPECT_EQ(c.stateOffBits, 1u << 5);

    struct Case {
        uint32_t bit;
        const char* why;
    } ignored[] = {{1, "bit 1"}, {2, "bit 2"}, {9, "bit 9"}, {12, "first bit out of range"}, {40, "far out"}};
    for (const Case& k : ignored) {
        c.OnEntityStateBit(EntityStateChange{k.bit, 0, 0});
        EXPECT_EQ(c.stateOffBits, 1u << 5) << k.why;
    }
}

TEST(CharacterLifecycleTest, BeginFrameStartsTheFrameClean)
{
    CharacterComponent c;
    c.flags |= (uint64_t(1) << 2) | (uint64_t(1) << 26) | (uint64_t(1) << 9);
    c.turnValue = 2.0f;
    c.movementLock.block = (1u << 5) | 1u;
    c.weaponMode = 3;
    c.verticalMotion.speed.flags9 = 1u << 2;
    c.verticalMotion.speed.factor = 0.5f;
    c.gaitRefreshTimer = 0.1f;
    c.BeginFrame(0.25f);
    EXPECT_EQ(c.flags, uint64_t(1) << 9);
    EXPECT_FLOAT_EQ(c.turnValue, 0.0f);
    EXPECT_EQ(c.movementLock.block, 1u);
    EXPECT_EQ(c.movement.limitFlags & MovementParameters::kLimitIgnoreFirstSlots, 1u) << "weapon mode 3 is weapon out";
    EXPECT_EQ(c.movement.flags, 0u) << "the gait overrides are not switched by the weapon";
    EXPECT_FLOAT_EQ(c.verticalMotion.speed.factor, -1.0f);
    EXPECT_EQ(c.verticalMotion.speed.flags9, 0u);
    EXPECT_FLOAT_EQ(c.gaitRefreshTimer, 0.0f) << "a timer run out stops at 0";
    c.weaponMode = 1;
    c.BeginFrame(0.25f);
    EXPECT_EQ(c.movement.limitFlags & MovementParameters::kLimitIgnoreFirstSlots, 0u);
}

TEST(CharacterLifecycleTest, TheMovementLockTimerRunsPastZeroOnce)
{
    CharacterComponent c;
    c.movementLock.value = 0.1f;
    c.UpdateDeferredRequests(0.25f);
    EXPECT_FLOAT_EQ(c.movementLock.value, -0.15f);
    c.UpdateDeferredRequests(0.25f);
    EXPECT_FLOAT_EQ(c.movementLock.value, -0.15f);
}

TEST(CharacterLifecycleTest, ActivationStartsTheIdleActionOnlyOnAnIdlePlayerWithATimelineSet)
{
    int standIn = 0;
    struct Case {
        bool hasSet;
        bool current;
        bool started;
        const char* why;
    } cases[] = {
        {true, false, true, "idle with a timeline set"},
        {false, false, false, "no timeline set yet"},
        {true, true, false, "a timeline already runs"},
    };
    for (const Case& k : cases) {
        CharacterTimelinePlayer player;
        player.hasTimelineSet = k.hasSet;
        player.SetCurrentTimeline(k.current, false);
        CharacterComponent c;
        c.animation = reinterpret_cast<AnimationComponent*>(&standIn);
        c.timelinePlayer = &player;
        c.OnAfterActivation();
        EXPECT_EQ(player.GetRecordedActionCount(), k.started ? 1u : 0u) << k.why;
        EXPECT_EQ(player.GetResetCount(), k.started ? 1u : 0u) << k.why;
        if (k.started) {
            EXPECT_EQ(player.GetRecordedAction(0), CharacterComponent::kIdleAction);
        }
    }
    CharacterTimelinePlayer player;
    player.hasTimelineSet = true;
    CharacterComponent noAnimation;
    noAnimation.timelinePlayer = &player;
    noAnimation.OnAfterActivation();
    EXPECT_EQ(player.GetRecordedActionCount(), 0u);
}

}  // namespace

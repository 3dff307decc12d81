#include <gtest/gtest.h>

#include "entity/components/CharacterComponent.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

// A character with its own timeline player.
struct Actor {
    CharacterTimelinePlayer player;
    CharacterComponent character;
    Actor() { character.timelinePlayer = &player; }
    uint32_t Played(uint32_t i = 0) const { return player.GetRecordedAction(i); }
    uint32_t PlayedCount() const { return player.GetRecordedActionCount(); }
};

TEST(CharacterActionTest, FlagRefusalsUnlessForced)
{
    struct Case {
        uint32_t action;
        uint64_t flag;
        bool refused;
    } cases[] = {
        {10000, CharacterComponent::kRefuseIdleAction, true},
        {10006, CharacterComponent::kRefuseSwapAction, true},
        {10000, CharacterComponent::kRefuseSwapAction, false},
        {10006, CharacterComponent::kRefuseIdleAction, false},
        {10001, CharacterComponent::kRefuseIdleAction | CharacterComponent::kRefuseSwapAction, false},
    };
    for (const Case& k : cases) {
        Actor a;
        a.character.flags = k.flag;
        ActionPlayParams params;
        EXPECT_EQ(a.character.PlayAction(k.action, params, nullptr), !k.refused) << k.action;
        params.force = 1;
        EXPECT_TRUE(a.character.PlayAction(k.action, params, nullptr)) << "forced " << k.action;
    }
    CharacterComponent bare;
    EXPECT_FALSE(bare.PlayAction(10001, ActionPlayParams(), nullptr)) << "no timeline player plays nothing";
}

TEST(CharacterActionTest, ThePlayersSwapActionIsSubstituted)
{
    PlayerController controller;
    PartySystem party;
    g_playerController = &controller;
    g_partySystem = &party;
    Actor a;
    a.character.entityId = 5;
    controller.controlledEntityId = 5;
    party.SetLeaderId(5);
    ActionPlayResult result;
    a.character.PlayAction(10006, ActionPlayParams(), &result);
    EXPECT_EQ(a.Played(0), 10006u) << "no substitution word";
    controller.actionSubstitution = 1;
    Actor follower;
    a.character.SetActionMirror(&follower.character);
    EXPECT_TRUE(a.character.PlayAction(10006, ActionPlayParams(), &result));
    EXPECT_EQ(a.Played(1), 10125u);
    EXPECT_EQ(result.startedCount, 1u);
    EXPECT_EQ(controller.substitutedActionStarted, 10125u);
    EXPECT_EQ(follower.Played(0), 10125u) << "the follower gets the substituted id";
    a.character.SetActionMirror(nullptr);
    g_playerController = nullptr;
    g_partySystem = nullptr;
}

TEST(CharacterActionTest, MirroringAlongAChain)
{
    Actor a, b, c;
    EXPECT_TRUE(a.character.SetActionMirror(&b.character));
    EXPECT_TRUE(b.character.SetActionMirror(&c.character));
    a.character.entityId = 1;
    EXPECT_TRUE(a.character.PlayAction(42, ActionPlayParams(), nullptr));
    EXPECT_EQ(b.Played(), 42u);
    EXPECT_EQ(c.Played(), 42u);

    ActionPlayParams noMirror;
    noMirror.noMirror = 1;
    a.character.PlayAction(43, noMirror, nullptr);
    EXPECT_EQ(b.PlayedCount(), 1u);

    b.character.flags |= CharacterComponent::kRefuseIdleAction;
    a.character.PlayAction(10000, ActionPlayParams(), nullptr);
    EXPECT_EQ(a.PlayedCount(), 3u);
    EXPECT_EQ(b.PlayedCount(), 1u) << "B refuses";
    EXPECT_EQ(c.PlayedCount(), 1u) << "so C is not asked";

    b.player.SetHeld(true);  // B starts nothing
    a.character.PlayAction(44, ActionPlayParams(), nullptr);
    EXPECT_EQ(b.PlayedCount(), 1u);
    EXPECT_EQ(c.Played(1), 44u) << "C is still asked";
}

TEST(CharacterActionTest, MirrorLoopsAreRefusedAndOldFollowersDetached)
{
    Actor a, b, c;
    a.character.entityId = 1;
    ASSERT_TRUE(a.character.SetActionMirror(&b.character));
    EXPECT_EQ(b.character.mirroredCharacter, &a.character);
    EXPECT_EQ(b.player.GetMirrorSource(), 1u);
    EXPECT_FALSE(b.character.SetActionMirror(&a.character));
    EXPECT_EQ(b.character.actionMirror, nullptr) << "refused with no change";
    EXPECT_FALSE(a.character.SetActionMirror(&a.character));
    a.character.PlayAction(7, ActionPlayParams(), nullptr);  // ends: no loop was made

    ASSERT_TRUE(a.character.SetActionMirror(&c.character));
    EXPECT_EQ(b.character.mirroredCharacter, nullptr) << "the old follower no longer points here";
    EXPECT_EQ(b.player.GetMirrorSource(), 0u);
    EXPECT_EQ(c.character.mirroredCharacter, &a.character);

    c.character.Shutdown(nullptr);
    EXPECT_EQ(a.character.actionMirror, nullptr) << "a follower's shutdown detaches it";
}

TEST(CharacterActionTest, IdleResetClearsMarkersAndPlaysIdle)
{
    Actor a;
    a.character.flags = CharacterComponent::kFlagMotionActive | CharacterComponent::kRefuseIdleAction;
    a.character.yawMarkers[0] = 1.0f;
    a.character.turnValue = 2.0f;
    a.character.frameStartGait = 3;
    a.character.motionWord = 9;
    a.character.movementLock.SetBlockBit(5, true);
    EXPECT_TRUE(a.character.ResetToIdleAction());
    EXPECT_EQ(a.Played(), 10000u) << "bit 26 was cleared first";
    EXPECT_EQ(a.character.flags, 0u);
    EXPECT_FLOAT_EQ(a.character.yawMarkers[0], -1000.0f);
    EXPECT_FLOAT_EQ(a.character.turnValue, 0.0f);
    EXPECT_EQ(a.character.frameStartGait, 0u);
    EXPECT_EQ(a.character.motionWord, 0u);
    EXPECT_EQ(a.character.movementLock.block, 0u);
    EXPECT_EQ(a.player.GetResetCount(), 1u);
    EXPECT_EQ(a.player.GetPoseResolveCount(), 1u);
    a.player.status |= CharacterTimelinePlayer::kPoseResolveDeferred;
    a.character.ResetToIdleAction();
    EXPECT_EQ(a.player.GetPoseResolveCount(), 1u);

    CharacterComponent bare;
    bare.yawMarkers[1] = 3.0f;
    EXPECT_FALSE(bare.ResetToIdleAction());
    EXPECT_FLOAT_EQ(bare.yawMarkers[1], -1000.0f);
}

TEST(CharacterActionTest, ReturnToIdleByBlendAndSkip)
{
    PlayerController controller;
    g_playerController = &controller;
    Actor a;
    a.character.entityId = 3;
    controller.controlledEntityId = 3;
    a.character.RequestReturnToIdle(false, false, 0.0f, false, false);
    EXPECT_EQ(a.Played(), 10000u) << "immediate: idle reset";
    EXPECT_EQ(a.character.weaponStance.sheatheRequest, 1);
    EXPECT_EQ(controller.returnToIdleCount, 1u);

    Actor blended;
    blended.character.RequestReturnToIdle(true, false, 0.3f, false, false);
    EXPECT_EQ(blended.PlayedCount(), 0u) << "blended: no idle reset";
    EXPECT_EQ(blended.character.weaponStance.sheatheRequest, 2);

    Actor skipped;
    skipped.character.entityId = 3;
    skipped.character.RequestReturnToIdle(true, true, 0.0f, false, false);
    EXPECT_EQ(skipped.PlayedCount(), 0u);
    EXPECT_EQ(skipped.character.weaponStance.sheatheRequest, 0);
    EXPECT_EQ(controller.returnToIdleCount, 2u) << "skipReset only notifies";
    EXPECT_TRUE(controller.lastReturnInstantSheathe);
    g_playerController = nullptr;
}

TEST(CharacterActionTest, FreezeReasonsAreBits)
{
    Actor a;
    a.character.SetTimelineFreezeReason(0, true);
    a.character.SetTimelineFreezeReason(0, true);
    EXPECT_TRUE(a.player.IsHeld());
    a.character.SetTimelineFreezeReason(0, false);
    EXPECT_FALSE(a.player.IsHeld()) << "bits, not counters";
    a.character.SetTimelineFreezeReason(1, true);
    a.character.SetTimelineFreezeReason(0, true);
    a.character.SetTimelineFreezeReason(1, false);
    EXPECT_TRUE(a.player.IsHeld());
}

TEST(CharacterActionDeathTest, AFreezeReasonAbove1Stops)
{
    Actor a;
    EXPECT_DEATH(a.character.SetTimelineFreezeReason(2, true), "timeline freeze reason");
}

TEST(CharacterActionTest, TimelineModeWalksTheChainUntilAPlayerIsMissing)
{
    Actor a, c;
    CharacterComponent b;  // no timeline player
    a.character.SetActionMirror(&b);
    b.SetActionMirror(&c.character);
    a.character.SetTimelineModeOnChain(5);
    EXPECT_EQ(a.player.GetTimelineMode(), 5);
    EXPECT_EQ(c.player.GetTimelineMode(), 0);
    b.SetActionMirror(nullptr);
    a.character.SetActionMirror(nullptr);
}

TEST(CharacterActionTest, TimelineRowRequestsWalkTheMirrorChainUntilAPlayerIsMissing)
{
    Actor a;
    Actor b;
    Actor c;
    ASSERT_TRUE(a.character.SetActionMirror(&b.character));
    ASSERT_TRUE(b.character.SetActionMirror(&c.character));
    const TimelineRowRequest request{42, 7};
    b.player.SetHeld(true);
    EXPECT_TRUE(a.character.ApplyTimelineRowOnChain(request)) << "B refused, but the answer is the last player's";
    c.player.SetHeld(true);
    b.player.SetHeld(false);
    EXPECT_FALSE(a.character.ApplyTimelineRowOnChain(request)) << "the last answer is C's";
    c.player.SetHeld(false);
    EXPECT_TRUE(a.character.ApplyTimelineRowOnChain(request));
    EXPECT_EQ(a.player.GetLastRowRequest().rowId, 42u);
    EXPECT_EQ(c.player.GetLastRowRequest().mode, 7);

    b.character.timelinePlayer = nullptr;  // B has no animation: the walk ends there
    const uint32_t before = c.player.GetRowRequestCount();
    EXPECT_TRUE(a.character.ApplyTimelineRowOnChain(TimelineRowRequest{43, 1}));
    EXPECT_EQ(a.player.GetLastRowRequest().rowId, 43u);
    EXPECT_EQ(c.player.GetRowRequestCount(), before) << "C is not reached";
    CharacterComponent bare;
    EXPECT_FALSE(bare.ApplyTimelineRowOnChain(request));
}

}  // namespace

#include <gtest/gtest.h>

#include <vector>

#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityReference.h"
#include "entity/core/OriginRows.h"
#include "entity/core/NavigationAgentComponent.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/GameConditionManager.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "gameplay/StatusEffectBlock.h"
#include "story/CharacterTimelinePlayer.h"
#include "story/EventBus.h"
#include "story/KeyedStateTable.h"
#include "story/PlayStatistics.h"
#include "sound/SoundManager.h"
#include "entity/components/tests/OneRowTable.h"

namespace {

TEST(CharacterLifecycleTest, StateBitsSwitchedOffAreKeptAndStopTheSoundLoopsOnce)
{
    SoundManager* sounds = SoundManager::Create();
    auto loop = [&](CharacterComponent& c) {
        SoundHandle* handle = c.soundLoops.GetHandle(0);
        ASSERT_EQ(sounds->CreateStream(handle, "loop.ogg"), kResultOk);
        ASSERT_EQ(sounds->PlaySound(handle, 0, 1.0f, 0.0f, 0.0f), kResultOk);
    };
    CharacterComponent c;
    loop(c);
    c.OnEntityStateBit(EntityStateChange{3, 0, 0});
    EXPECT_EQ(c.stateOffBits, 1u << 3);
    EXPECT_EQ(c.soundLoops.GetHeldCount(), 0u);
    loop(c);
    c.OnEntityStateBit(EntityStateChange{5, 0, 0});
    EXPECT_EQ(c.soundLoops.GetHeldCount(), 1u) << "only the change from none to some stops them";
    c.soundLoops.Stop();
    SoundManager::Destroy();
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
    c.motionWord = 7;
    c.motionWordValue = 1.5f;
    c.movementLock.block = (1u << 5) | 1u;
    c.weaponMode = 3;
    c.verticalMotion.speed.flags9 = 1u << 2;
    c.verticalMotion.speed.factor = 0.5f;
    c.gaitRefreshTimer = 0.1f;
    c.BeginFrame(0.25f);
    EXPECT_EQ(c.flags, uint64_t(1) << 9);
    EXPECT_FLOAT_EQ(c.turnValue, 0.0f);
    EXPECT_FLOAT_EQ(c.motionWordValue, 0.0f) << "the frame's motion marker starts over";
    EXPECT_EQ(c.motionWord, 7u) << "the marker word is the actions' to reset";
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

TEST(CharacterLifecycleTest, WithTheWeaponOutTheFirstTwoSpeedLimitsDoNotHold)
{
    CharacterComponent c;
    c.movement.speedLimits[0] = 1.0f;
    c.movement.speedLimits[3] = 4.0f;
    c.weaponMode = 2;
    c.BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(c.GetSpeedLimit(), 4.0f);
    c.weaponMode = 0;
    c.BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(c.GetSpeedLimit(), 1.0f);
}

TEST(CharacterLifecycleTest, FrameStartResetsTheMaskLayersAndRunsThePartialMaskOut)
{
    CharacterComponent c;
    c.slots.layers[4].blendTime = 0.3f;
    c.slots.layers[4].option = 2;
    c.slots.partialMaskTimer = 0.15f;
    c.BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(c.slots.layers[4].blendTime, -100.0f);
    EXPECT_EQ(c.slots.layers[4].option, 0u);
    EXPECT_FALSE(c.slots.partialMaskOff);
    c.BeginFrame(0.1f);
    EXPECT_TRUE(c.slots.partialMaskOff) << "the timer ran out: the partial mask goes off";
    EXPECT_FLOAT_EQ(c.slots.layers[1].blendTime, -1.0f);
}

TEST(CharacterLifecycleTest, SlotValuesByKind)
{
    CharacterComponent c;
    c.OnValueAdded(14, 5);
    c.OnValueAdded(14, 6);
    EXPECT_EQ(c.modifierCount14, 2u);
    EXPECT_EQ(c.modifierValue14, 6u);
    c.OnValueRemoved(14, 5);
    EXPECT_EQ(c.modifierCount14, 1u);
    EXPECT_EQ(c.modifierValue14, 6u) << "removing another value only lowers the count";
    c.OnValueRemoved(14, 6);
    c.OnValueRemoved(14, 6);
    EXPECT_EQ(c.modifierCount14, 0u) << "the count does not wrap below 0";
    EXPECT_EQ(c.modifierValue14, 0u);

    struct Case {
        uint32_t kind;
        uint32_t CharacterComponent::*field;
    } plain[] = {{16, &CharacterComponent::modifierValue16},
                 {39, &CharacterComponent::modifierValue39},
                 {40, &CharacterComponent::modifierValue40}};
    for (const Case& k : plain) {
        c.OnValueAdded(k.kind, 77);
        EXPECT_EQ(c.*k.field, 77u) << "kind " << k.kind;
        c.OnValueRemoved(k.kind, 12);
        EXPECT_EQ(c.*k.field, 0u) << "kind " << k.kind;
    }

    c.OnValueAdded(46, 1);
    EXPECT_NE(c.flags & (uint64_t(1) << 20), 0u);
    c.OnValueRemoved(46, 1);
    EXPECT_EQ(c.flags & (uint64_t(1) << 20), 0u);

    c.OnValueAdded(52, 1);
    EXPECT_EQ(c.stuckDetector.flags, 0u) << "rescues not enabled";
    c.stuckDetector.flags = 1u << 4;
    c.OnValueAdded(52, 1);
    EXPECT_EQ(c.stuckDetector.flags, (1u << 4) | (1u << 6));
}

TEST(CharacterLifecycleTest, TagsHoldFourDistinctValues)
{
    CharacterComponent c;
    for (uint32_t tag : {10u, 11u, 10u, 12u, 13u, 14u}) {
        c.OnValueAdded(26, tag);
    }
    EXPECT_EQ(c.tagMask, 0xFu);
    EXPECT_TRUE(c.HasTag(13));
    EXPECT_FALSE(c.HasTag(14)) << "a fifth tag is ignored";
    c.OnValueRemoved(26, 11);
    EXPECT_FALSE(c.HasTag(11));
    c.OnValueAdded(26, 14);
    EXPECT_TRUE(c.HasTag(14)) << "a freed slot takes the next tag";
    EXPECT_EQ(c.tagMask, 0xFu);
}

TEST(CharacterLifecycleTest, APendingStateSetRowIsTakenAtTheFrameStart)
{
    CharacterComponent c;
    c.pendingStateSetRowId = 3;
    c.BeginFrame(0.1f);
    EXPECT_EQ(c.pendingStateSetRowId, 0u);
}

TEST(CharacterLifecycleTest, ShutdownLetsGoOfEverythingItLinked)
{
    CharacterComponent a;
    CharacterComponent b;
    int standIn = 0;
    Entity* fake = reinterpret_cast<Entity*>(&standIn);
    a.selfEntity = fake;
    a.slots.linkedEntity = fake;
    a.weaponStance.entity = fake;
    a.weaponStance.heldObject = &standIn;
    a.linkedEntity = fake;
    a.linkedWord = 3;
    a.interactionSearch.owner = &a;
    a.timelineSlotRequests[1].owner = fake;
    a.flags |= CharacterComponent::kEnvironmentQueryPending;
    ASSERT_TRUE(b.SetActionMirror(&a));
    a.Shutdown(nullptr);
    EXPECT_EQ(a.selfEntity, nullptr);
    EXPECT_EQ(a.slots.linkedEntity, nullptr);
    EXPECT_EQ(a.weaponStance.entity, nullptr);
    EXPECT_EQ(a.weaponStance.heldObject, nullptr);
    EXPECT_EQ(a.linkedEntity, nullptr);
    EXPECT_EQ(a.linkedWord, 2u);
    EXPECT_EQ(a.interactionSearch.owner, nullptr);
    EXPECT_EQ(a.timelineSlotRequests[1].owner, nullptr);
    EXPECT_EQ(a.movementLock.owner, nullptr);
    EXPECT_EQ(a.flags & CharacterComponent::kEnvironmentQueryPending, 0u);
    EXPECT_EQ(a.soundLoopsStopped, 1);
    EXPECT_EQ(b.actionMirror, nullptr) << "the mirror link is gone from both sides";
}

TEST(CharacterLifecycleTest, TheLedgeDetectorFollowsTheControlModeTheLeaderOrItsRow)
{
    PlayerController controller;
    PartySystem party;
    BattleParameters parameters;
    const uint8_t modeRowStandIn[8] = {};
    struct Case {
        bool controlMode;
        bool leader;
        bool battleParameters;
        uint8_t rowByte;
        uint8_t enabled;
        uint8_t leaderByte;
        const char* why;
    } cases[] = {
        {true, true, true, 1, 0, 9, "a control mode switches it off"},
        {false, true, true, 0, 1, 1, "the leader with ledge permissions"},
        {false, true, false, 1, 0, 1, "the leader without battle parameters"},
        {false, false, true, 1, 1, 0, "another character follows its row"},
        {false, false, true, 0, 0, 0, "... off by its row"},
    };
    g_playerController = &controller;
    g_partySystem = &party;
    party.SetLeaderId(5);
    for (const Case& k : cases) {
        CharacterComponent c;
        c.entityId = k.leader ? 5 : 6;
        c.flags |= CharacterComponent::kCharacterRowValid;
        c.battleParameters = k.battleParameters ? &parameters : nullptr;
        c.controlModeRow = k.controlMode ? reinterpret_cast<const DataRow*>(modeRowStandIn) : nullptr;
        c.ledgeDetector.rowByte = k.rowByte;
        c.ledgeDetector.leader = 9;
        c.UpdateDeferredRequests(0.1f);
        EXPECT_EQ(c.ledgeDetector.enabled, k.enabled) << k.why;
        EXPECT_EQ(c.ledgeDetector.leader, k.leaderByte) << k.why;
    }
    g_playerController = nullptr;
    g_partySystem = nullptr;
}

TEST(CharacterLifecycleTest, PlayStatisticsCountersSaturate)
{
    PlayStatistics statistics;
    statistics.SetCounter(5, 9999998);
    statistics.AddToCounter(5, 3);
    EXPECT_EQ(statistics.GetCounter(5), 9999999);
    statistics.AddToCounter(400, 1);
    EXPECT_EQ(statistics.GetCounter(400), 0) << "out of range: nothing";
    statistics.SetCountingAllowed(false);
    statistics.AddToCounter(6, 1);
    EXPECT_EQ(statistics.GetCounter(6), 0);
}

TEST(CharacterLifecycleTest, BattleNotificationsCountActionsAndKeepThePlayersBattleRecords)
{
    PlayStatistics statistics;
    g_playStatistics = &statistics;
    PlayerController controller;
    g_playerController = &controller;
    controller.controlledEntityId = 5;
    CharacterComponent c;
    c.entityId = 5;

    c.movement.currentSpeed = 3.0f;
    c.fallTracker.flags = 2;
    c.OnBattleActionNotified(17, nullptr);
    c.OnBattleActionNotified(18, nullptr);
    c.OnBattleActionNotified(18, nullptr);
    EXPECT_EQ(statistics.GetCounter(127), 1);
    EXPECT_EQ(statistics.GetCounter(128), 2);
    EXPECT_FLOAT_EQ(c.movement.currentSpeed, 0.0f) << "no row: the action stops the movement";
    EXPECT_EQ(c.fallTracker.flags, 0u);

    statistics.SetCounter(147, -1);
    statistics.SetCounter(188, 4);
    statistics.SetCounter(122, 50);
    statistics.SetCounter(146, -1);
    statistics.SetCounter(141, 10);
    c.OnBattleEntered();
    EXPECT_EQ(statistics.GetCounter(188), 0);
    EXPECT_EQ(statistics.GetCounter(147), 0);
    EXPECT_FLOAT_EQ(statistics.GetCounterFloat(195), 9999.0f);
    statistics.SetCounterFloat(189, 42.7f);
    statistics.SetCounter(199, 3);
    statistics.SetCounterFloat(195, 120.5f);
    c.OnBattleLeft();
    EXPECT_EQ(statistics.GetCounter(122), 42) << "the lower time, truncated";
    EXPECT_EQ(statistics.GetCounter(146), 3) << "first record";
    EXPECT_EQ(statistics.GetCounter(141), 120) << "the higher value, truncated";

    c.entityId = 6;  // not the player's character
    statistics.SetCounter(188, 4);
    c.OnBattleEntered();
    EXPECT_EQ(statistics.GetCounter(188), 4);
    g_playerController = nullptr;
    g_playStatistics = nullptr;
}

}  // namespace

TEST(CharacterIdleVariantTest, LevelGroundClearsTheVariantUnlessTheCharacterStandsWhereItIsKept)
{
    struct Case {
        uint64_t flags;
        uint32_t groundFlags;
        float steepSlopeTime;
        uint32_t status;
        uint32_t expected;
        const char* why;
    } cases[] = {
        {0, 0, 0.0f, CharacterTimelinePlayer::kIdleVariantsTracked, 0, "level ground clears it"},
        {0, 0, 0.05f, CharacterTimelinePlayer::kIdleVariantsTracked, 0, "a short time on a slope counts as level"},
        {0, 0, 0.1f, CharacterTimelinePlayer::kIdleVariantsTracked, 7, "long enough on a slope keeps it"},
        {uint64_t(1) << 20, 0, 0.0f, CharacterTimelinePlayer::kIdleVariantsTracked, 7, "flag bit 20 keeps it"},
        {0, 1u << 9, 0.0f, CharacterTimelinePlayer::kIdleVariantsTracked, 7, "ground bit 9 keeps it"},
        {0, 1u << 8, 0.0f, CharacterTimelinePlayer::kIdleVariantsTracked, 0, "another ground bit does not"},
        {0, 0, 0.0f, 0, 7, "untracked: left alone"},
    };
    for (const Case& k : cases) {
        CharacterTimelinePlayer player;
        player.status = k.status;
        player.idleVariant = 7;
        CharacterComponent c;
        c.timelinePlayer = &player;
        c.flags = k.flags;
        c.groundHit.flags = k.groundFlags;
        c.steepSlopeTime = k.steepSlopeTime;
        c.BeginFrame(1.0f / 30.0f);
        EXPECT_EQ(player.idleVariant, k.expected) << k.why;
    }
}

TEST(CharacterIdleVariantTest, TheAlternatePoseFollowsTheConditionWordOnlyWhileTracked)
{
    GameConditionManager conditions;
    g_gameConditionManager = &conditions;
    CharacterTimelinePlayer player;
    player.status = CharacterTimelinePlayer::kIdleVariantsTracked;
    CharacterComponent c;
    c.timelinePlayer = &player;

    conditions.conditionWord = GameConditionManager::kAlternatePoseBit;
    c.UpdateIdleVariant();
    EXPECT_EQ(player.GetPoseRequests(), 1u << 1);
    conditions.conditionWord = 1u << 1;  // another bit: no alternate pose
    c.UpdateIdleVariant();
    EXPECT_EQ(player.GetPoseRequests(), 0u);

    conditions.conditionWord = GameConditionManager::kAlternatePoseBit;
    player.status = 0;
    c.UpdateIdleVariant();
    EXPECT_EQ(player.GetPoseRequests(), 0u) << "untracked players keep their pose requests";
    g_gameConditionManager = nullptr;
    player.status = CharacterTimelinePlayer::kIdleVariantsTracked;
    player.SetPoseRequest(1, true);
    c.UpdateIdleVariant();
    EXPECT_EQ(player.GetPoseRequests(), 0u) << "without the condition manager the word reads 0";
}

namespace {

class RecordedEvents final : public GameEventListener {
public:
    void OnGameEvent(const GameEvent& event) override { events.push_back(event); }
    std::vector<GameEvent> events;
};

TEST(CharacterLifecycleTest, ACharacterThatGetsStuckIsAnnouncedOnceAndStartsOverWhenFree)
{
    Entity entity(0x01000007u, 0x01000007u, nullptr);
    entity.SetFlags(kEntityActive);
    entity.SetLinkId(0x02000003u);
    CharacterComponent c;
    c.selfEntity = &entity;
    c.entityId = entity.GetId();
    EventBus bus;
    g_eventBus = &bus;
    RecordedEvents heard;
    bus.AddListener(&heard);

    c.stuckDetector.flags = 1u << 0;
    c.stuckDetector.reason = 3;
    c.BeginFrame(0.1f);
    EXPECT_NE(c.stuckDetector.flags & StuckDetector::kStuck, 0u);
    ASSERT_EQ(heard.events.size(), 1u);
    const GameEvent& event = heard.events[0];
    EXPECT_EQ(event.GetEventId(), 2019u);
    EXPECT_EQ(event.GetParam4(), 0x01000007);
    EXPECT_EQ(event.Find(GameEvent::kKindEntityId), 0x02000003u);
    c.BeginFrame(0.1f);
    EXPECT_EQ(heard.events.size(), 1u) << "still stuck: told once";

    // Free again: the requests, the timer and the seen height start over.
    c.stuckDetector.flags |= (1u << 3) | (1u << 6) | (1u << 7);
    c.stuckDetector.timer = 42;
    c.stuckDetector.height = 1.0f;
    c.stuckDetector.reason = 0;
    c.BeginFrame(0.1f);
    EXPECT_EQ(c.stuckDetector.flags, 1u << 0);
    EXPECT_EQ(c.stuckDetector.timer, 0u);
    EXPECT_FLOAT_EQ(c.stuckDetector.height, -3.4028235e38f);

    // Switched off, or an inactive entity, or no enable bit: no check at all.
    struct Case {
        uint32_t flags;
        bool active;
        const char* why;
    } quiet[] = {
        {(1u << 0) | StuckDetector::kOff, true, "bit 8 switches the detector off"},
        {1u << 0, false, "an inactive entity"},
        {0, true, "no bit set: nothing to check"},
    };
    for (const Case& k : quiet) {
        c.stuckDetector.flags = k.flags;
        c.stuckDetector.reason = 1;
        k.active ? entity.SetFlags(kEntityActive) : entity.ClearFlags(kEntityActive);
        c.BeginFrame(0.1f);
        EXPECT_EQ(c.stuckDetector.flags & StuckDetector::kStuck, 0u) << k.why;
    }
    EXPECT_EQ(heard.events.size(), 1u);
    bus.RemoveListener(&heard);
    g_eventBus = nullptr;
}

TEST(CharacterLifecycleTest, AnObjectsNavigationAgentFollowsItsEngagedOrHeldState)
{
    NavigationAgentComponent agent;
    agent.flags = 0;  // the bit is set by default: start from a clear word to see who sets it
    CharacterComponent c;
    c.navigationAgent = &agent;
    c.flags |= CharacterComponent::kObjectHeld;
    c.BeginFrame(0.1f);
    EXPECT_EQ(agent.flags, 0u) << "not an object";
    c.flags |= CharacterComponent::kObjectRowValid;
    c.BeginFrame(0.1f);
    EXPECT_EQ(agent.flags, NavigationAgentComponent::kObjectStateFlag);
    c.flags &= ~CharacterComponent::kObjectHeld;
    c.BeginFrame(0.1f);
    EXPECT_EQ(agent.flags, 0u);
}

}  // namespace

namespace {

TEST(CharacterLifecycleTest, TheFrameStartAdvancesTheParameterFadesAndEndsThoseRunOut)
{
    CharacterComponent c;
    ASSERT_NE(c.parameterFades.Start("glow", 0, nullptr, 0.0f, 0.0f), nullptr);
    ASSERT_NE(c.parameterFades.Start("tint", 0, nullptr, 0.1f, 0.2f), nullptr);
    c.BeginFrame(0.1f);
    ASSERT_EQ(c.parameterFades.GetActiveCount(), 1u) << "a fade of no length ends at the first frame start";
    EXPECT_EQ(c.parameterFades.GetActive(0)->name, "tint");
    c.BeginFrame(0.2f);
    EXPECT_EQ(c.parameterFades.GetActiveCount(), 0u);
}

}  // namespace

namespace {

TEST(CharacterIdleVariantTest, ThePoseRowPicksTheAnimationSetsVariantOnlyWhenNoneIsSet)
{
    auto poseRecord = [](bool slope, bool level) {
        std::vector<uint8_t> record(32, 0);
        record[24] = slope ? 1 : 0;
        record[25] = level ? 1 : 0;
        return record;
    };
    OneRowTable slopePose(poseRecord(true, false));
    OneRowTable levelPose(poseRecord(false, true));
    OneRowTable animationSet(TableWriter::Record({0, 0, 0, 0, 0, 0, 0, 21, 22}));
    struct Case {
        const DataRow* pose;
        uint64_t flags;
        float steepSlopeTime;
        uint32_t before;
        uint32_t expected;
        const char* why;
    } cases[] = {
        {slopePose.Row(), 0, 0.5f, 0, 21, "on a slope: the pose's slope variant"},
        {levelPose.Row(), 0, 0.5f, 0, 0, "on a slope the level byte does not count"},
        {levelPose.Row(), uint64_t(1) << 20, 0.0f, 0, 22, "kept place: the pose's level variant"},
        {slopePose.Row(), uint64_t(1) << 20, 0.0f, 0, 0, "kept place: the slope byte does not count"},
        {levelPose.Row(), uint64_t(1) << 20, 0.0f, 5, 5, "a variant already set stays"},
        {slopePose.Row(), 0, 0.5f, 5, 5, "a variant already set stays on a slope too"},
        {nullptr, 0, 0.5f, 0, 0, "no pose row: no variant"},
    };
    for (const Case& k : cases) {
        CharacterTimelinePlayer player;
        player.status = CharacterTimelinePlayer::kIdleVariantsTracked;
        player.idleVariant = k.before;
        player.currentPoseRow = k.pose;
        player.animationSetRow = animationSet.Row();
        CharacterComponent c;
        c.timelinePlayer = &player;
        c.flags = k.flags;
        c.steepSlopeTime = k.steepSlopeTime;
        c.UpdateIdleVariant();
        EXPECT_EQ(player.idleVariant, k.expected) << k.why;
    }
}

}  // namespace

namespace {

TEST(CharacterLifecycleTest, TheScriptedStateOfTheCreationSetsFlag18ByStateKeyOrPlacedObject)
{
    KeyedStateTable table;
    g_keyedStateTable = &table;
    table.SetStateBit(KeyedStateKey::Make(77, EntityReference::kKindLayoutId, 0), true);
    table.SetStateBit(KeyedStateKey::Make(0, EntityReference::kKindPlacedObject, 0x5000000001ull), true);
    table.SetStateBit(KeyedStateKey::Make(78, EntityReference::kKindLayoutId, 0), false);
    struct Case {
        uint32_t createFlags;
        uint32_t stateKey;
        uint64_t placedObject;
        bool flag18;
        bool drawn;
        const char* why;
    } cases[] = {
        {kCreateCharacterFlagByState, 77, 0, true, true, "the state key's bit is set"},
        {kCreateCharacterFlagByState, 78, 0, false, true, "its bit is clear"},
        {kCreateCharacterFlagByState, 79, 0, false, true, "a key the table does not hold"},
        {kCreateCharacterFlagByState, 0, 0x5000000001ull, true, true, "failing that, the placed object's"},
        {kCreateCharacterFlagByState, 78, 0x5000000001ull, true, true, "a clear state key falls back too"},
        {0, 77, 0, false, false, "without creation flag 0x1000 the state is not asked"},
        {kCreateCharacterFlag18, 79, 0, true, false, "flag 0x800 sets it alone"},
    };
    for (const Case& k : cases) {
        Entity entity(0x01000009u, 0x01000009u, nullptr);
        EntityCreateInfo request;
        request.creationFlags = k.createFlags;
        request.layoutId = k.stateKey;
        request.placedObjectHandle = k.placedObject;
        CharacterComponent c;
        c.OnEntityCreated(entity, request, OriginRows{});
        EXPECT_EQ((c.flags & CharacterComponent::kCreationFlag) != 0, k.flag18) << k.why;
        EXPECT_EQ((c.weaponStance.flags & WeaponStance::kDrawnAtCreation) != 0, k.drawn) << k.why;
    }
    g_keyedStateTable = nullptr;
    EntityCreateInfo request;
    request.creationFlags = kCreateCharacterFlagByState;
    request.layoutId = 77;
    EXPECT_FALSE(CharacterComponent::IsCreationStateSet(request)) << "no table: not set";
}

}  // namespace

namespace {

TEST(CharacterLifecycleTest, ASecondHitNotificationRestartsTheHitCountingEffects)
{
    CharacterComponent c;
    CharacterCombatListener& listener = c.battleListener;
    listener.OnHitResolved(nullptr, nullptr);  // no battle parameters: nothing to restart

    StatusEffectBlock effects;
    effects.SetEntityId(9);
    BattleParameters parameters;
    parameters.BindStatusEffects(&effects);
    c.battleParameters = &parameters;
    ASSERT_TRUE(effects.Apply(21, 1.0f, 0.0f, 0, 8));
    ASSERT_TRUE(effects.Apply(22, 1.0f, 0.0f, 0, 4));
    ASSERT_TRUE(effects.SetCounter(21, 3, 0x10));
    ASSERT_TRUE(effects.SetCounter(22, 3, 0x10));

    listener.OnAttackHit(nullptr, nullptr);
    EXPECT_EQ(effects.Find(21)->counter, 3u) << "the first hit notification leaves the counters";

    listener.OnHitResolved(nullptr, nullptr);
    EXPECT_EQ(effects.Find(21)->counter, 0u);
    EXPECT_EQ(effects.Find(21)->flagByte, 0u);
    EXPECT_EQ(effects.Find(22)->counter, 3u) << "only kind 8 counts hits";
    EXPECT_EQ(effects.Find(22)->flagByte, 0x10u);
    EXPECT_EQ(c.nodeReactions.GetReactionCount(), 3u) << "every hit notification still reaches the reactions";
}

TEST(CharacterLifecycleTest, StatusEffectsEndWithAKind18ActionOrWithTheBattleAsTheirRowsSay)
{
    CharacterComponent c;
    CharacterCombatListener& listener = c.battleListener;
    listener.OnActionNotified(18, nullptr);  // no battle parameters: nothing to end
    listener.OnBattleEnded();

    OneRowTable endsWithAction(OneRowTable::BytesSet(64, {51}));
    OneRowTable endsWithBattle(OneRowTable::BytesSet(64, {39}));
    StatusEffectBlock effects;
    effects.SetEntityId(9);
    BattleParameters parameters;
    parameters.BindStatusEffects(&effects);
    c.battleParameters = &parameters;
    ASSERT_TRUE(effects.Apply(31, 1.0f, 0.0f, 0, 0, endsWithAction.Row()));
    ASSERT_TRUE(effects.Apply(32, 1.0f, 0.0f, 0, 0, endsWithBattle.Row()));

    listener.OnActionNotified(17, nullptr);
    EXPECT_TRUE(parameters.HasStatusEffect(31)) << "only a kind-18 action ends them";
    listener.OnActionNotified(18, nullptr);
    EXPECT_FALSE(parameters.HasStatusEffect(31));
    EXPECT_TRUE(parameters.HasStatusEffect(32));
    listener.OnBattleEnded();
    EXPECT_FALSE(parameters.HasStatusEffect(32));
}

TEST(CharacterLifecycleTest, TheCombatListenerPassesHitsAndActionsToTheCharacter)
{
    CharacterComponent c;
    CharacterCombatListener& listener = c.battleListener;
    c.verticalMotion.speed.flags9 = 1u << 1;
    listener.OnHitResolved(nullptr, nullptr);
    EXPECT_EQ(c.nodeReactions.GetReactionCount(), 1u);
    EXPECT_EQ(c.verticalMotion.speed.flags9, 1u << 1) << "the second hit notification leaves the vertical motion";
    listener.OnAttackHit(nullptr, nullptr);
    EXPECT_EQ(c.nodeReactions.GetReactionCount(), 2u);
    EXPECT_EQ(c.verticalMotion.speed.flags9, (1u << 1) | 1u) << "held by bit 1: bit 0 joins";
    c.verticalMotion.speed.flags9 = 0;
    listener.OnAttackHit(nullptr, nullptr);
    EXPECT_EQ(c.verticalMotion.speed.flags9, 0u) << "not held: nothing joins";

    c.movement.currentSpeed = 3.0f;
    listener.OnActionNotified(17, nullptr);
    EXPECT_FLOAT_EQ(c.movement.currentSpeed, 0.0f) << "an action without a row stops the movement";
}

TEST(CharacterLifecycleTest, TheReactionsJobAdvancesTheReactionsAndABoundValueFade)
{
    CharacterComponent c;
    c.UpdateReactionsAndSurface(0.25f);
    EXPECT_FLOAT_EQ(c.nodeReactions.GetElapsed(), 0.25f);
    EXPECT_FLOAT_EQ(c.nodeValueFade.elapsed, 0.0f) << "an unbound fade stays";
    c.nodeValueFade.owner = 5;
    c.UpdateReactionsAndSurface(0.25f);
    EXPECT_FLOAT_EQ(c.nodeValueFade.elapsed, 0.25f);

    c.nodeReactions.timedEntries[0].running = true;
    c.nodeReactions.timedEntries[1].running = true;
    c.Shutdown(nullptr);
    EXPECT_FALSE(c.nodeReactions.timedEntries[0].running);
    EXPECT_FALSE(c.nodeReactions.timedEntries[1].running);
}

}  // namespace

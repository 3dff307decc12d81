#include "entity/core/NavigationAgentComponent.h"

#include <gtest/gtest.h>

#include <memory>

#include "entity/core/ComponentManagerSet.h"
#include "entity/core/Entity.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "nav/AiMovementSystem.h"
#include "gameplay/PlayerController.h"
#include "data/resource/Resource.h"
#include "nav/NavigationSystem.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

namespace navigation_agent_test {

// A character whose state the test writes.
class FakeCharacterSource final : public NavigationCharacterSource {
public:
    bool Read(const Entity&, NavigationCharacterState* out) const override
    {
        if (!state.present) {
            return false;
        }
        *out = state;
        return true;
    }
    bool AddBodyListener(Entity&, CharacterBodyListener* listener) const override
    {
        this->listener = listener;
        return true;
    }
    void RemoveBodyListener(Entity&, CharacterBodyListener*) const override { listener = nullptr; }

    NavigationCharacterState state;
    mutable CharacterBodyListener* listener = nullptr;
};

class NavigationAgentComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SceneNodePoolParameters parameters;
        parameters.capacity = 16;
        ASSERT_TRUE(SceneNodePool::Create(parameters));
        sector = SceneNodePool::Get()->CreateNode(0);
        node = SceneNodePool::Get()->CreateNode(0);
        AttachSceneNode(sector, node);
        node->UpdateWorldMatrixChain();
        entity = std::make_unique<Entity>(0x201, (1u << 24) | 5, node);
        g_navigationSystem = &navigation;
        source.state.present = true;
        source.state.gait3Speed = 4.0f;
        source.state.facing = Vector3{0.0f, 0.0f, 1.0f};
        SetNavigationCharacterSource(&source);
        agent.SetEntity(entity.get());
        agent.Register();
        ASSERT_NE(agent.GetAgent(), nullptr);
    }
    void TearDown() override
    {
        agent.Shutdown(entity.get());
        SetNavigationCharacterSource(nullptr);
        g_navigationSystem = nullptr;
        g_playerController = nullptr;
        entity.reset();
        sector->Release();
        SceneNodePool::Destroy();
    }
    void MoveEntity(float x, float y, float z)
    {
        const float at[3] = {x, y, z};
        node->SetPosition(at);
    }
    static WorldPosition At(float x, float y, float z)
    {
        WorldPosition position;
        position.local = Vector3{x, y, z};
        return position;
    }
    // One frame of 1/30 s.
    void Frame()
    {
        DeltaTimer timer;
        timer.delta = 10000;
        agent.PreUpdate();
        agent.Update(timer);
        agent.WorkerStep();
    }

    NavigationSystem navigation;
    FakeCharacterSource source;
    SceneNode* sector = nullptr;
    SceneNode* node = nullptr;
    std::unique_ptr<Entity> entity;
    NavigationAgentComponent agent;
};

TEST_F(NavigationAgentComponentTest, RegistrationMakesOneAgentAndShutdownGivesItBack)
{
    EXPECT_EQ(navigation.GetAgentCount(), 1u);
    EXPECT_NE(agent.flags & NavigationAgentComponent::kEnabled, 0u);
    EXPECT_NE(source.listener, nullptr) << "listens to the body";
    agent.Register();
    EXPECT_EQ(navigation.GetAgentCount(), 1u) << "an enabled component is not registered again";

    agent.Shutdown(entity.get());
    EXPECT_EQ(agent.GetAgent(), nullptr);
    EXPECT_EQ(navigation.GetAgentCount(), 0u);
    EXPECT_EQ(source.listener, nullptr);
    EXPECT_EQ(agent.MoveTo(At(1, 0, 0), zelk::GotoParams{}), NavigationAgentComponent::kNoAgent);
    EXPECT_FALSE(agent.SetAgentFlag(3, false));
    EXPECT_EQ(agent.GetCapabilityMask(), 0u);
    EXPECT_FALSE(agent.IsMoving());
}

TEST_F(NavigationAgentComponentTest, ASecondRequestToTheSameTargetFromTheStartIsAlreadyThere)
{
    const zelk::GotoParams params;
    EXPECT_EQ(agent.MoveTo(At(5, 0, 0), params), NavigationAgentComponent::kRequested);
    EXPECT_FLOAT_EQ(agent.GetGoalParams().maximum, agent.maximumSpeed);
    EXPECT_EQ(agent.MoveTo(At(5, 0, 0.05f), params), NavigationAgentComponent::kAlreadyThere)
        << "within the arrival radius, mover idle, no stop pending";
    EXPECT_EQ(agent.MoveTo(At(6, 0, 0), params), NavigationAgentComponent::kRequested) << "another target";

    agent.StopMove(0);
    EXPECT_EQ(agent.flags & NavigationAgentComponent::kMoveRequested, 0u) << "the pending request is dropped";
    EXPECT_EQ(agent.MoveTo(At(6, 0, 0), params), NavigationAgentComponent::kRequested) << "a stop is pending";

    agent.GetAgent()->mover.SetMoving(true);
    EXPECT_EQ(agent.MoveTo(At(6, 0, 0), params), NavigationAgentComponent::kRequested) << "the mover moves";
    agent.GetAgent()->mover.SetMoving(false);

    MoveEntity(3, 0, 0);
    EXPECT_EQ(agent.MoveTo(At(6, 0, 0), params), NavigationAgentComponent::kRequested) << "left the start";
}

TEST_F(NavigationAgentComponentTest, MoveToWithSpeedReplacesOnlyValuesThatAreNotNegative)
{
    const zelk::GotoParams defaults;
    struct Case {
        float speed, distance, wantSpeed, wantDistance;
    };
    for (const Case& c : {Case{-1.0f, -1.0f, defaults.speed, defaults.distance}, Case{3.0f, -5.0f, 3.0f, defaults.distance},
                          Case{-2.0f, 0.0f, defaults.speed, 0.0f}, Case{0.0f, 2.5f, 0.0f, 2.5f}}) {
        agent.StopMove(0);
        agent.MoveToWithSpeed(At(9, 0, 0), c.speed, c.distance);
        EXPECT_FLOAT_EQ(agent.GetGoalParams().speed, c.wantSpeed) << c.speed;
        EXPECT_FLOAT_EQ(agent.GetGoalParams().distance, c.wantDistance) << c.distance;
    }
}

TEST_F(NavigationAgentComponentTest, TheUpdateHandsTheGoalToTheMoverAndAnImmediateStopEndsIt)
{
    agent.MoveTo(At(5, 0, 2), zelk::GotoParams{}, 7);
    Frame();
    NavigationAgent& navAgent = *agent.GetAgent();
    EXPECT_EQ(navAgent.mover.GetGotoCount(), 1u);
    EXPECT_FLOAT_EQ(navAgent.mover.GetGoal().local.z, 2.0f);
    EXPECT_EQ(navAgent.preparedGoals, 1u);
    EXPECT_NE(navAgent.flags & NavigationAgent::kGoalActive, 0u);
    EXPECT_EQ(agent.flags & NavigationAgentComponent::kMoveRequested, 0u);
    Frame();
    EXPECT_EQ(navAgent.mover.GetGotoCount(), 1u) << "handed once";

    agent.StopMove(1);
    EXPECT_EQ(navAgent.mover.GetStopCount(), 1u);
    EXPECT_EQ(navAgent.mover.GetLastStopMode(), 1u);
    EXPECT_EQ(navAgent.flags & NavigationAgent::kGoalActive, 0u);
    agent.StopMove(1);
    EXPECT_EQ(navAgent.mover.GetStopCount(), 1u) << "no goal left to stop";

    agent.MoveTo(At(1, 0, 1), zelk::GotoParams{});
    Frame();
    agent.StopMove(0);
    Frame();
    EXPECT_EQ(navAgent.mover.GetStopCount(), 2u) << "stopped by the next update";
    EXPECT_FALSE(agent.HasMoveStart());
}

TEST_F(NavigationAgentComponentTest, ClearingTheLastBlockBitHoldsTheCurrentPosition)
{
    NavigationAgent& navAgent = *agent.GetAgent();
    agent.SetBlockMask(1, true);
    EXPECT_EQ(navAgent.params.capabilityMask & (3u << 26), 0u);
    EXPECT_NE(navAgent.params.areaMask & (1u << 3), 0u);
    agent.SetBlockMask(0, true);
    agent.SetBlockMask(1, false);
    EXPECT_EQ(navAgent.flags & NavigationAgent::kTeleport, 0u) << "bit 0 still blocks";

    MoveEntity(4, 0, -1);
    EXPECT_FALSE(agent.SetBlockMask(0, false));
    EXPECT_EQ(navAgent.params.capabilityMask & (3u << 26), 3u << 26);
    EXPECT_EQ(navAgent.params.areaMask & (1u << 3), 0u);
    EXPECT_NE(navAgent.flags & NavigationAgent::kTeleport, 0u) << "held where it stands";
    EXPECT_FLOAT_EQ(navAgent.position.local.x, 4.0f);
    EXPECT_FLOAT_EQ(navAgent.position.local.z, -1.0f);
}

TEST_F(NavigationAgentComponentTest, SpeedZeroTakesTheGaitSpeedAndTheOverrideBytesShapeTheCapabilityMask)
{
    NavigationAgent& navAgent = *agent.GetAgent();
    navAgent.flags = 0;
    agent.SetSpeed(0.0f);
    EXPECT_FLOAT_EQ(navAgent.params.speed, 4.0f);
    EXPECT_EQ(navAgent.params.speedOne, 1u);
    EXPECT_FLOAT_EQ(navAgent.params.speedTwo, 2.0f);
    EXPECT_NE(navAgent.flags & NavigationAgent::kSettingsDirty, 0u);
    navAgent.flags = 0;
    agent.SetSpeed(4.0f);
    EXPECT_EQ(navAgent.flags & NavigationAgent::kSettingsDirty, 0u) << "no change";

    agent.SetCapabilityBit(5, true);
    agent.SetCapabilityBit(6, true);
    EXPECT_EQ(navAgent.params.capabilityComplement, ~navAgent.params.capabilityMask);
    struct Case {
        uint32_t slot;
        uint8_t value;
        bool wantSet;
    };
    for (const Case& c : {Case{5, 0, true}, Case{5, 2, false}, Case{6, 7, false}, Case{9, 1, true}, Case{9, 0, false}}) {
        agent.SetSlotByte(c.slot, c.value);
        EXPECT_EQ((agent.GetCapabilityMask() >> c.slot) & 1u, c.wantSet ? 1u : 0u) << c.slot << " " << int(c.value);
    }
    // A settings write keeps the agent's override bytes.
    agent.SetSlotByte(12, 1);
    agent.flags |= NavigationAgentComponent::kSettingsDirty;
    agent.ApplySettings();
    EXPECT_EQ(agent.GetSlotByte(12), 1);
}

TEST_F(NavigationAgentComponentTest, StateAndParameterBitsMarkTheAgent)
{
    NavigationAgent& navAgent = *agent.GetAgent();
    EXPECT_NE(navAgent.flags & NavigationAgent::kAllParamBitsSet, 0u);
    navAgent.flags &= ~NavigationAgent::kStateBitsChanged;
    EXPECT_TRUE(agent.SetAgentFlag(4, false));
    EXPECT_FALSE(agent.SetAgentFlag(4, false));
    EXPECT_FALSE(agent.SetAgentFlag(15, false)) << "only 15 bits";
    EXPECT_NE(navAgent.flags & NavigationAgent::kStateBitsChanged, 0u);

    EXPECT_TRUE(agent.SetAgentParamFlag(14, false));
    EXPECT_EQ(navAgent.flags & NavigationAgent::kAllParamBitsSet, 0u);
    EXPECT_TRUE(agent.SetAgentParamFlag(14, true));
    EXPECT_NE(navAgent.flags & NavigationAgent::kAllParamBitsSet, 0u);

    EntityStateChange change{0, 0, 0};
    agent.OnEntityStateBit(change);
    EXPECT_FALSE(navAgent.GetParamBit(3));
}

TEST_F(NavigationAgentComponentTest, ABodyEventStopsTheAgentWhereItIsUnlessIgnored)
{
    agent.MoveTo(At(5, 0, 0), zelk::GotoParams{});
    Frame();
    MoveEntity(2, 0, 0);
    ASSERT_NE(source.listener, nullptr);
    agent.flags |= NavigationAgentComponent::kIgnoreBodyEvent1;
    // The listener does not look at the body it is told about.
    auto& body = *reinterpret_cast<CharacterBodyComponent*>(entity.get());
    source.listener->OnTeleported(body, 1);
    EXPECT_EQ(agent.GetAgent()->mover.GetStopCount(), 0u) << "event 1 ignored";
    source.listener->OnTeleported(body, 2);
    EXPECT_EQ(agent.GetAgent()->mover.GetStopCount(), 1u);
    EXPECT_FLOAT_EQ(agent.GetAgent()->position.local.x, 2.0f);
    EXPECT_EQ(agent.GetAgent()->flags & NavigationAgent::kTeleport, 0u) << "not a teleport";
}

TEST_F(NavigationAgentComponentTest, ACharacterThatRunsOffItsAgentResetsItAtMostEveryThreeSeconds)
{
    navigation.navigationInterface.originNode = sector;
    agent.GetAgent()->hasPathPoint = true;
    agent.GetAgent()->pathPoint = At(10, 0, 0);
    agent.MoveTo(At(10, 0, 0), zelk::GotoParams{});
    Frame();
    ASSERT_NE(agent.GetAgent()->flags & NavigationAgent::kGoalActive, 0u);

    MoveEntity(3, 0, 0);  // beyond the minimum step of 1.0
    Frame();
    EXPECT_FLOAT_EQ(agent.GetAgent()->position.local.x, 3.0f);
    EXPECT_NE(agent.GetAgent()->flags & NavigationAgent::kResetPosition, 0u);
    EXPECT_FLOAT_EQ(agent.GetRepathTimer(), 3.0f) << "set by the reset";
    EXPECT_NE(agent.flags & NavigationAgentComponent::kResetLastUpdate, 0u);

    MoveEntity(6, 0, 0);
    Frame();
    EXPECT_FLOAT_EQ(agent.GetAgent()->position.local.x, 3.0f) << "the timer still runs";
    EXPECT_NE(agent.flags & NavigationAgentComponent::kResetTwice, 0u);
    for (int i = 0; i < 90; ++i) {
        Frame();
    }
    EXPECT_FLOAT_EQ(agent.GetAgent()->position.local.x, 6.0f) << "reset again once the timer ran out";
}

TEST_F(NavigationAgentComponentTest, APlayerWithoutAControlModeNeverKeepsAGoal)
{
    PlayerController controller;
    controller.controlledEntityId = entity->GetId();
    g_playerController = &controller;
    navigation.navigationInterface.originNode = sector;
    for (int i = 0; i < 3; ++i) {
        agent.MoveTo(At(8, 0, 0), zelk::GotoParams{});
        Frame();
        EXPECT_EQ(agent.GetAgent()->mover.GetGotoCount(), 0u) << i;
        EXPECT_TRUE(agent.GetAgent()->playerDriven);
    }
    EXPECT_EQ(agent.GetMode(), 1u);

    source.state.controlMode = true;
    agent.MoveTo(At(8, 0, 0), zelk::GotoParams{});
    Frame();
    EXPECT_EQ(agent.GetAgent()->mover.GetGotoCount(), 1u) << "under a control mode goals reach the mover";
    EXPECT_FALSE(agent.GetAgent()->playerDriven);
    EXPECT_EQ(agent.GetMode(), 3u);
    g_playerController = nullptr;
}

TEST(MoveCommandTest, ActiveKinds)
{
    struct Case {
        uint32_t kind;
        Vector3 vector;
        float strength;
        bool active;
    };
    for (const Case& c : {Case{1, {}, 0.5f, true}, Case{1, {}, 1e-8f, false}, Case{2, {1, 0, 0}, 0.0f, false},
                          Case{4, {}, 2.0f, true}, Case{3, {}, 0.0f, false}, Case{3, {0, 0, 0.01f}, 0.0f, true},
                          Case{3, {}, 1.0f, true}, Case{5, {}, 1.0f, false}, Case{0, {}, 1.0f, false}}) {
        MoveCommand command;
        command.kind = c.kind;
        command.vector = c.vector;
        command.strength = c.strength;
        EXPECT_EQ(MoveCommand::IsActive(command), c.active) << c.kind << " " << c.strength;
    }
}

TEST_F(NavigationAgentComponentTest, TheMoversMotionBecomesADirectionCommandWithTheSpeedLimit)
{
    zelk::MotionRecord motion;
    motion.motion = Vector3{3.0f, 0.0f, 4.0f};
    motion.facing = Vector3{0.0f, 0.0f, 2.0f};
    agent.GetAgent()->mover.SetMotion(motion);
    agent.SetSpeed(10.0f);
    struct Case {
        float fixedSpeed, speedFloor, wantStrength;
    };
    for (const Case& c : {Case{-1.0f, -1.0f, 5.0f}, Case{2.0f, -1.0f, 2.0f}, Case{-1.0f, 7.0f, 7.0f},
                          Case{-1.0f, 1.0f, 5.0f}, Case{20.0f, -1.0f, 10.0f}}) {
        agent.fixedSpeed = c.fixedSpeed;
        agent.speedFloor = c.speedFloor;
        NavigationMoveRecord record;
        ASSERT_TRUE(agent.ProcessMoverState(&record));
        EXPECT_EQ(record.command.kind, MoveCommand::kDirection);
        EXPECT_FLOAT_EQ(record.command.strength, c.wantStrength) << c.fixedSpeed << " " << c.speedFloor;
        EXPECT_FLOAT_EQ(record.command.vector.x, 0.6f);
        EXPECT_FLOAT_EQ(record.facing.z, 1.0f) << "an active command faces the mover's facing";
        EXPECT_EQ(record.facingValid, 1);
    }

    // A zero limit with flag 5 gives no command.
    agent.fixedSpeed = 0.0f;
    agent.flags |= NavigationAgentComponent::kRefuseZeroLimit;
    NavigationMoveRecord refused;
    EXPECT_FALSE(agent.ProcessMoverState(&refused));
    EXPECT_EQ(refused.command.kind, MoveCommand::kNone);
    agent.flags &= ~NavigationAgentComponent::kRefuseZeroLimit;
    NavigationMoveRecord standing;
    ASSERT_TRUE(agent.ProcessMoverState(&standing));
    EXPECT_EQ(standing.command.kind, MoveCommand::kStand);
}

TEST_F(NavigationAgentComponentTest, LinksOnThePathStartAClimbOrAJumpOnce)
{
    agent.MoveTo(At(5, 0, 0), zelk::GotoParams{});
    Frame();
    NavigationAgent& navAgent = *agent.GetAgent();
    NavigationLink link;
    link.linkFlags = 2;
    link.points[0] = At(0, 0, 0);
    link.points[1] = At(0, 3, 4);
    navAgent.mover.SetNextLink(&link, 1.0f);
    struct Case {
        uint32_t linkFlags;
        uint32_t wantFlag;
    };
    for (const Case& c : {Case{NavAgentParams::kClimbLinks, NavigationMoveRecord::kClimbStarts},
                          Case{NavAgentParams::kJumpLinks, NavigationMoveRecord::kJumpStarts}}) {
        navAgent.params.linkFlags = c.linkFlags;
        agent.HoldPosition(false);  // forgets the stored path-step link
        NavigationMoveRecord record;
        ASSERT_TRUE(agent.ProcessMoverState(&record));
        EXPECT_EQ(record.flags, c.wantFlag);
        EXPECT_EQ(record.command.kind, MoveCommand::kStand);
        EXPECT_FLOAT_EQ(record.command.vector.z, 1.0f);
        EXPECT_FLOAT_EQ(record.command.strength, 1.0f);
        EXPECT_TRUE(navAgent.linkHold);
        EXPECT_NE(navAgent.flags & NavigationAgent::kLinkTarget, 0u);
        EXPECT_FLOAT_EQ(navAgent.targetPosition.local.y, 3.0f);
        if (c.wantFlag == NavigationMoveRecord::kJumpStarts) {
            EXPECT_FLOAT_EQ(record.landing.local.z, 4.0f);
        }
        NavigationMoveRecord again;
        agent.ProcessMoverState(&again);
        EXPECT_EQ(again.flags, 0u) << "the same link is not started twice";
    }
}

}  // namespace navigation_agent_test

namespace navigation_path_query_test {

// Two pieces of navigation data: a blocking one (area 26) around the origin and an open one
// (area 1) whose nearest point lies `gap` away along x.
class NavigationPathQueryTest : public ::testing::Test {
protected:
    void SetUp() override { g_navigationSystem = &navigation; }
    void TearDown() override
    {
        g_navigationSystem = nullptr;
        resource->Release();
    }
    void Place(float x, uint32_t area, uint32_t flags0)
    {
        WorldPosition at;
        at.local = Vector3{x, 0.0f, 0.0f};
        NavigationDataInstance* instance = navigation.AddNavigationData(resource, at, at, Vector3{1.0f, 1.0f, 1.0f});
        ASSERT_NE(instance, nullptr);
        instance->area = area;
        instance->polygonFlags[0] = flags0;
    }

    Resource* resource = new Resource();
    NavigationSystem navigation;
};

TEST_F(NavigationPathQueryTest, APointOnABlockingAreaIsReportedWhenTheAllowedAreasLieTooFar)
{
    const NavQuerySettings settings;
    WorldPosition origin;
    EXPECT_FALSE(QueryNavigationPath(origin, settings, 0xFFFFFFFFu)) << "no navigation data";
    Place(0.0f, 26, 0x4000000u);
    EXPECT_TRUE(QueryNavigationPath(origin, settings, 0xFFFFFFFFu)) << "nothing outside the blocking area";
    Place(1.6f, 1, 0);  // its edge lies 1.1 away
    EXPECT_TRUE(QueryNavigationPath(origin, settings, 0xFFFFFFFFu));
    Place(-0.7f, 1, 0);  // its edge lies 0.2 away: within the tolerance of 0.3
    EXPECT_FALSE(QueryNavigationPath(origin, settings, 0xFFFFFFFFu));
    EXPECT_TRUE(QueryNavigationPath(origin, settings, 0x4u)) << "area 1 not allowed";
}

}  // namespace navigation_path_query_test

namespace navigation_agent_manager_test {

using namespace entity_test;

class NavigationAgentManagerTest : public EntityFixture {
protected:
    void SetUp() override
    {
        g_navigationSystem = &navigation;
        g_aiMovementSystem = &movement;
        EntityFixture::SetUp();
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        g_aiMovementSystem = nullptr;
        g_navigationSystem = nullptr;
    }
    NavigationSystem navigation;
    AiMovementSystem movement;
};

TEST_F(NavigationAgentManagerTest, AgentsRegisterOnActivationAndTheFrameStepsDriveThem)
{
    declaring.declare = {g_componentTypeIndex<NavigationAgentComponent>};
    EntityCreateInfo request;
    request.originId = (1u << 24) | kCharacterRow;  // agents are made for categories 1 and 2
    manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
    Entity* entity = manager->CreateEntityNow(request);
    ASSERT_NE(entity, nullptr);
    RunUpdate();  // a deferred activation
    auto* agent = entity->Get<NavigationAgentComponent>();
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(agent->GetAgent(), nullptr) << "registered before activation";
    EXPECT_EQ(navigation.GetAgentCount(), 1u);

    WorldPosition target;
    target.local = Vector3{3.0f, 0.0f, 0.0f};
    agent->MoveTo(target, zelk::GotoParams{});
    NavigationAgentComponentManager& agents = manager->GetComponentManagers().NavigationAgentComponentManager();
    DeltaTimer timer;
    timer.delta = 10000;
    agents.GameThreadPhase(timer);
    EXPECT_EQ(agent->GetAgent()->mover.GetGotoCount(), 1u) << "the update handed the goal over";
    agents.WorkerPhase(timer);
    agents.WaitForWorker();
    EXPECT_EQ(movement.GetSynchronizationCount(), 1u);
    EXPECT_NE(agent->GetAgent()->flags & NavigationAgent::kSnapshotValid, 0u) << "the worker step ran";

    manager->DestroyEntityNow(entity);
    EXPECT_EQ(navigation.GetAgentCount(), 0u) << "given back at shutdown";
}

}  // namespace navigation_agent_manager_test

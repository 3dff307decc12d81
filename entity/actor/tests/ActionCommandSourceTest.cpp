#include <gtest/gtest.h>

#include <bit>

#include "entity/actor/ActionCommandSource.h"
#include "entity/actor/CurrentAction.h"
#include "entity/actor/tests/ActorTables.h"
#include "entity/core/ActionRequestComponent.h"
#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "game/world/WorldObject.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

namespace {

using actor_test::ActorTables;
using actor_test::FloatRecord;

class SourceFixture : public ActorTables {
protected:
    void SetUp() override
    {
        ActorTables::SetUp();
        TableWriter commands(1);
        commands.AddRow({ActionCommand::kDefaultCommandRow}, FloatRecord(4, {}));
        Fill(ActionCommand::kCommandTable, commands);
        g_targetPointManager = points = CreateWorldObject<TargetPointManager>();
        source.actionId = 1400;
        source.value = 2.5f;
        source.parameters[0] = 1.0f;
        source.parameters[1] = 2.0f;
        source.parameters[2] = 3.0f;
    }
    void TearDown() override
    {
        source.SetTargetPoint(nullptr);
        component.SetCurrentAction(nullptr);
        component.SetPendingRequest(BattleActionRequest{}, false);  // lets go of a pending target
        DestroyWorldObject(points);
        ActorTables::TearDown();
    }

    TargetPointManager* points = nullptr;
    ActionCommandSource source;
    ActionRequestComponent component;
};

TEST_F(SourceFixture, IssuedWithoutActionBecomesThePendingRequestWithoutTarget)
{
    source.Issue(nullptr);  // nothing without the component
    source.Issue(&component);
    ASSERT_TRUE(component.HasPendingRequest());
    EXPECT_FALSE(component.IsPendingRequestForced());
    const BattleActionRequest& request = component.GetPendingRequest();
    EXPECT_EQ(request.actionRowId, ActionCommandSource::kGenericActionRow);
    EXPECT_EQ(request.GetTarget(), nullptr);
    EXPECT_EQ(points->GetActiveCount(), 0u);
    EXPECT_EQ(request.positionData[0], 1400u);
    EXPECT_EQ(request.positionData[1], std::bit_cast<uint32_t>(1.0f));
    EXPECT_EQ(request.lastValue, 2.5f);
    EXPECT_EQ(request.parameters[1], std::bit_cast<uint32_t>(2.0f));
    EXPECT_EQ(request.parameters[6], std::bit_cast<uint32_t>(3.0f));
    EXPECT_EQ(request.parameters[11], 0u);
}

TEST_F(SourceFixture, IssuedToACurrentActionTakesTheDefaultCommandRow)
{
    CurrentAction action;
    EXPECT_FALSE(CurrentAction::HasDefaultCommand(action));
    EXPECT_EQ(CurrentAction::GetDefaultCommandActionId(action), 0u);
    component.SetCurrentAction(&action);
    source.flag = 1;
    source.Issue(&component);
    EXPECT_FALSE(component.HasPendingRequest());
    EXPECT_EQ(action.command.GetKind(), ActionCommand::kAction);
    EXPECT_TRUE(CurrentAction::HasDefaultCommand(action));
    EXPECT_EQ(CurrentAction::GetDefaultCommandActionId(action), 1400u);
    EXPECT_EQ(action.command.GetRequest().parameters[11], ActionCommandSource::kFlagParameterBit);
    action.command.SetAction(5, 0.0f);  // another row: no source's action id
    EXPECT_EQ(CurrentAction::GetDefaultCommandActionId(action), 0u);
}

TEST_F(SourceFixture, TargetIsTheSourcesPointOrANewFixedPoint)
{
    TargetPoint* point = points->Create();
    source.SetTargetPoint(point);
    EXPECT_EQ(point->ReferenceCount(), 2);
    BattleActionRequest request;
    source.FillRequest(request);
    EXPECT_EQ(request.GetTarget(), point);
    EXPECT_EQ(point->ReferenceCount(), 3);
    request.Clear();
    source.SetTargetPoint(nullptr);
    point->Release();
    EXPECT_EQ(points->GetActiveCount(), 0u);

    SceneNodePoolParameters parameters;
    parameters.capacity = 64;
    ASSERT_TRUE(SceneNodePool::Create(parameters));
    SceneNode* sector = SceneNodePool::Get()->CreateNode(0);
    source.position.sector = sector;
    source.position.local = Vector3{1.0f, 2.0f, 3.0f};
    source.FillRequest(request);
    auto* fixed = static_cast<TargetPoint*>(request.GetTarget());
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetKind(), TargetPoint::kFixed);
    EXPECT_EQ(fixed->GetPosition().sector, sector);
    EXPECT_EQ(fixed->GetPosition().local.z, 3.0f);
    EXPECT_EQ(fixed->ReferenceCount(), 1);  // the request's only
    request.Clear();
    EXPECT_EQ(points->GetActiveCount(), 0u);
    source.position.sector = nullptr;
    sector->Release();
    SceneNodePool::Destroy();
}

TEST_F(SourceFixture, IsRunningOnAGoneEntityIsFalse)
{
    EXPECT_FALSE(source.IsRunningOn(0));
    EXPECT_FALSE(source.IsRunningOn(0x02000001));
    EXPECT_EQ(GetAiCombatModeValue(0x02000001), 0u);
}

}  // namespace

#include <gtest/gtest.h>

#include <bit>

#include "entity/actor/ActionCommand.h"
#include "platform/core/RefCountedObject.h"
#include "entity/actor/tests/ActorTables.h"

namespace {

using actor_test::ActorTables;
using actor_test::FloatRecord;

// A target whose references the test counts; it is never freed by its last release.
class CountedTarget final : public RefCountedObject {
public:
    bool destroyed = false;

protected:
    void Destroy() override { destroyed = true; }
};

class ActionCommandFixture : public ActorTables {
protected:
    void SetUp() override
    {
        ActorTables::SetUp();
        TableWriter commands(1);
        commands.AddRow({ActionCommand::kDefaultCommandRow}, FloatRecord(4, {}));
        Fill(ActionCommand::kCommandTable, commands);
    }

    static BattleActionRequest RequestFor(uint32_t row, RefCountedObject* target)
    {
        BattleActionRequest request;
        request.actionRowId = row;
        request.variantId = 5;
        request.parameters[1] = 11;
        request.flags = 0x30;
        request.flagByte = 2;
        request.SetTarget(target);
        return request;
    }

    CountedTarget target;  // the test's own reference keeps the count at 1 or more
};

TEST_F(ActionCommandFixture, FreshCommandIsEmptyWithBlockDefaults)
{
    ActionCommand command;
    EXPECT_EQ(command.GetKind(), ActionCommand::kEmpty);
    for (uint32_t block = 0; block < 2; ++block) {
        for (uint32_t i = 0; i < ActionCommand::kBlockWords; ++i) {
            EXPECT_EQ(command.GetParameterBlock(block)[i], i == 3 ? -1.0f : 0.0f);
        }
    }
}

TEST_F(ActionCommandFixture, SetActionFillsTheRequest)
{
    ActionCommand command;
    command.SetCopiedWord(77);
    command.SetAction(42, 2.5f);
    EXPECT_EQ(command.GetKind(), ActionCommand::kAction);
    EXPECT_EQ(command.GetRequest().actionRowId, 42u);
    EXPECT_EQ(command.GetRequest().variantId, 0u);  // no command row
    EXPECT_EQ(command.GetRequest().parameters[ActionCommand::kFloatParameter], std::bit_cast<uint32_t>(2.5f));
    EXPECT_EQ(command.GetRequest().parameters[ActionCommand::kCopiedWordParameter], 77u);

    command.SetActionWithDefaultRow(43, 0.0f);
    ASSERT_NE(command.GetCommandRow(), nullptr);
    EXPECT_EQ(command.GetRequest().variantId, ActionCommand::kDefaultCommandRow);
    EXPECT_EQ(command.GetRequest().actionRowId, 43u);
}

TEST_F(ActionCommandFixture, AssignTakesTheTargetAndChangesReleaseIt)
{
    ActionCommand command;
    {
        const BattleActionRequest request = RequestFor(7, &target);
        command.Assign(request);
        EXPECT_EQ(target.ReferenceCount(), 3);
    }
    EXPECT_EQ(target.ReferenceCount(), 2);
    EXPECT_EQ(command.GetKind(), ActionCommand::kAction);
    EXPECT_EQ(command.GetRequest().actionRowId, 7u);
    EXPECT_EQ(command.GetRequest().variantId, 5u);
    EXPECT_EQ(command.GetRequest().flags, 0x30u);
    EXPECT_EQ(command.GetRequest().GetTarget(), &target);

    // A new action drops the target and the request's flags.
    command.SetAction(8, 0.0f);
    EXPECT_EQ(target.ReferenceCount(), 1);
    EXPECT_EQ(command.GetRequest().GetTarget(), nullptr);
    EXPECT_EQ(command.GetRequest().flags, 0u);
    EXPECT_EQ(command.GetRequest().flagByte, 0u);
    EXPECT_EQ(command.GetRequest().parameters[1], 0u);

    command.AssignWithDefaultRow(RequestFor(9, &target));
    EXPECT_EQ(target.ReferenceCount(), 2);
    command.Reset();
    EXPECT_EQ(target.ReferenceCount(), 1);
    EXPECT_EQ(command.GetKind(), ActionCommand::kEmpty);
    EXPECT_EQ(command.GetCommandRow(), nullptr);
    EXPECT_EQ(command.GetRequest().actionRowId, 0u);
    EXPECT_FALSE(target.destroyed);
}

TEST_F(ActionCommandFixture, SetRequestCopiesAndTakesTheRowVariant)
{
    ActionCommand command;
    EXPECT_FALSE(command.SetRequest(RequestFor(12, &target)));
    EXPECT_EQ(command.GetKind(), ActionCommand::kRequest);
    EXPECT_EQ(command.GetRequest().actionRowId, 12u);
    EXPECT_EQ(command.GetRequest().variantId, 0u);
    EXPECT_EQ(target.ReferenceCount(), 2);

    command.SetCommandRow(ActionCommand::FindDefaultCommandRow());
    EXPECT_TRUE(command.SetRequest(RequestFor(13, nullptr)));
    EXPECT_EQ(target.ReferenceCount(), 1);  // the old target went with the change
    EXPECT_EQ(command.GetRequest().actionRowId, 13u);
    EXPECT_EQ(command.GetRequest().variantId, ActionCommand::kDefaultCommandRow);
}

TEST_F(ActionCommandFixture, SetRawKeepsAnEmptyCommandsRequest)
{
    ActionCommand command;
    command.GetRequest().parameters[2] = 99;
    command.GetRequest().flags = 4;
    command.SetRaw(1, 2);
    EXPECT_EQ(command.GetKind(), ActionCommand::kRaw);
    EXPECT_EQ(command.GetRequest().actionRowId, 1u);
    EXPECT_EQ(command.GetRequest().variantId, 2u);
    EXPECT_EQ(command.GetRequest().parameters[2], 99u);
    EXPECT_EQ(command.GetRequest().flags, 4u);

    command.Reset();  // a kind-3 command holds nothing to release
    EXPECT_EQ(target.ReferenceCount(), 1);
    EXPECT_EQ(command.GetKind(), ActionCommand::kEmpty);

    command.Assign(RequestFor(5, &target));
    EXPECT_EQ(target.ReferenceCount(), 2);
    command.SetRaw(3, 4);
    EXPECT_EQ(target.ReferenceCount(), 1);
    EXPECT_EQ(command.GetRequest().GetTarget(), nullptr);
    EXPECT_EQ(command.GetRequest().parameters[1], 0u);  // the rest was cleared
    EXPECT_EQ(command.GetRequest().flags, 0u);
    EXPECT_EQ(command.GetRequest().actionRowId, 3u);
    EXPECT_EQ(command.GetRequest().variantId, 4u);
}

TEST(BattleActionRequestTest, CopiesCountTheirTarget)
{
    CountedTarget first;
    CountedTarget second;
    {
        BattleActionRequest a;
        a.SetTarget(&first);
        BattleActionRequest b(a);
        EXPECT_EQ(first.ReferenceCount(), 3);
        b.SetTarget(&second);
        a = b;
        EXPECT_EQ(first.ReferenceCount(), 1);
        EXPECT_EQ(second.ReferenceCount(), 3);
        a = a;  // self-assignment keeps its reference
        a.Assign(a);
        EXPECT_EQ(second.ReferenceCount(), 3);
        a.SetTarget(a.GetTarget());
        EXPECT_EQ(second.ReferenceCount(), 3);
    }
    EXPECT_EQ(second.ReferenceCount(), 1);
    EXPECT_FALSE(first.destroyed);
    EXPECT_FALSE(second.destroyed);
}

}  // namespace

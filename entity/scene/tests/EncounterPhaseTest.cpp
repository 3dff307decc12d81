#include <gtest/gtest.h>

#include "entity/scene/EncounterPhaseList.h"
#include "entity/scene/tests/ScriptNodeFixture.h"
#include "platform/core/DeltaTimer.h"

namespace {

using namespace script_node_test;

// Tree passes whose answers the test sets.
class TestPasses final : public EncounterTreePasses {
public:
    bool Ready(ScriptNode&) override { return ready; }
    bool QueryA(ScriptNode&) override { return queryA; }
    void Show(ScriptNode&, bool) override { ++shows; }
    bool ready = true;
    bool queryA = false;
    int shows = 0;
};

std::vector<int32_t> History(const EncounterPhase& phase)
{
    return std::vector<int32_t>(phase.history, phase.history + phase.historyCount);
}

class EncounterPhaseTest : public ScriptNodeFixture {
protected:
    void SetUp() override
    {
        ScriptNodeFixture::SetUp();
        owner.scope = &scope;
        owner.passes = &passes;
    }
    void TearDown() override
    {
        list.DestroyAll();
        ScriptNodeFixture::TearDown();
    }
    EncounterPhase& AddStarted(uint32_t n = 1)
    {
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_TRUE(list.AddPhase({&owner, true, false, 0}));
        }
        list.StartAll();
        return *list.phases[0];
    }
    void Command(EncounterPhase& phase, int32_t target, bool resend = false)
    {
        EncounterPhase::Command command;
        command.target = target;
        command.resend = resend;
        phase.ApplyCommand(command);
    }
    ScriptNode scope;
    TestPasses passes;
    EncounterOwner owner;
    EncounterPhaseList list;
    DeltaTimer timer;
};

TEST_F(EncounterPhaseTest, ACommandToThirteenWalksTheChainOneStatePerCompletion)
{
    passes.ready = false;
    passes.queryA = true;
    EncounterPhase& phase = AddStarted();
    EXPECT_EQ(History(phase), (std::vector<int32_t>{0}));
    Command(phase, 13);
    EXPECT_EQ(phase.GetState(), 11) << "state 10 completes on entry; 11 waits for the tree";
    list.Update(timer);
    EXPECT_EQ(phase.GetState(), 11);
    passes.ready = true;
    list.Update(timer);
    EXPECT_EQ(phase.GetState(), 13) << "12 completes at once without task handles";
    list.Update(timer);
    list.Update(timer);
    EXPECT_EQ(phase.GetState(), 13) << "the target is reached";
    EXPECT_EQ(History(phase), (std::vector<int32_t>{0, 10, 11, 12, 13}));
}

TEST_F(EncounterPhaseTest, StateElevenWithoutTaskOptionsCompletesAsSoonAsTheTreeIsReady)
{
    EncounterPhase& phase = AddStarted();
    Command(phase, 11);
    EXPECT_EQ(phase.GetState(), 11);
    EXPECT_TRUE(phase.Flag(EncounterPhase::kDone11));
}

TEST_F(EncounterPhaseTest, ACommandForTheCurrentStateWithTheResendByteSendsEventFour)
{
    EncounterPhase& phase = AddStarted();
    Command(phase, 5);
    EXPECT_EQ(History(phase), (std::vector<int32_t>{0, 5}));
    const int showsBefore = passes.shows;
    Command(phase, 5, true);
    EXPECT_EQ(History(phase), (std::vector<int32_t>{0, 5})) << "not re-entered";
    EXPECT_EQ(passes.shows, showsBefore + 1) << "event 4 re-applied the presence with flag 3";
    Command(phase, 5);
    EXPECT_EQ(History(phase), (std::vector<int32_t>{0, 5, 5})) << "without the byte the state is re-entered";
}

TEST_F(EncounterPhaseTest, TaskGroupsStartEachHandleAtMostOncePerPendingBit)
{
    for (uint32_t id : {41u, 42u}) {
        ScriptTaskKey key;
        key.words[0] = id;
        g_scriptSystem->GetTaskTable().Define(key);
    }
    ASSERT_TRUE(list.AddPhase({&owner, true, false, 0}));
    EncounterPhaseConfig config;
    config.tasks.valid = true;
    config.tasks.taskIds[0] = 41;
    config.tasks.taskIds[1] = 42;
    list.ConfigureLastPhase(config);
    list.StartAll();
    EncounterPhase& phase = *list.phases[0];
    ASSERT_TRUE(phase.Flag(EncounterPhase::kHasTasks));
    Command(phase, 4);  // tasks on: every handle started, the groups pending
    ScriptTaskTable& table = g_scriptSystem->GetTaskTable();
    const ScriptTaskKey first = phase.handles[0].GetKey();
    EXPECT_EQ(table.GetNodeState(first), ScriptTaskTable::kNodeRunning);
    phase.handles[0].Stop();
    phase.handles[1].Stop();
    ASSERT_EQ(table.GetNodeState(first), ScriptTaskTable::kNodeFinished);
    phase.StartTaskGroup(15);
    EXPECT_EQ(table.GetNodeState(first), ScriptTaskTable::kNodeRunning);
    EXPECT_EQ(table.GetNodeState(phase.handles[1].GetKey()), ScriptTaskTable::kNodeRunning);
    phase.handles[0].Stop();
    phase.StartTaskGroup(15);
    EXPECT_EQ(table.GetNodeState(first), ScriptTaskTable::kNodeFinished) << "the pending bit was used up";
}

TEST_F(EncounterPhaseTest, ATwentyFifthPhaseIsDestroyedAtOnce)
{
    for (uint32_t i = 0; i < 25; ++i) {
        EXPECT_TRUE(list.AddPhase({&owner, false, false, 0}));
    }
    EXPECT_EQ(list.count, 24u);
    EXPECT_EQ(scope.children.size(), 24u) << "the dropped phase left the scope tree";
    EXPECT_EQ(list.phases[23]->ReferenceCount(), 1);
}

TEST_F(EncounterPhaseTest, RangeQueriesStopAtTheFirstDecidingPhase)
{
    AddStarted(4);
    uint32_t tested = 0;
    EXPECT_FALSE(list.AnyOf(-1, EncounterPhase::kStarted, &tested));
    EXPECT_EQ(tested, 0u);
    EXPECT_FALSE(list.AllOf(-1, EncounterPhase::kStarted, &tested));
    list.phases[1]->SetFlag(EncounterPhase::kWaitingMark, true);
    list.phases[2]->SetFlag(EncounterPhase::kWaitingMark, true);
    EXPECT_TRUE(list.AnyOf(3, EncounterPhase::kWaitingMark, &tested));
    EXPECT_EQ(tested, 2u) << "any-of stops at the first pass";
    EXPECT_FALSE(list.AllOf(3, EncounterPhase::kWaitingMark, &tested));
    EXPECT_EQ(tested, 1u) << "all-of stops at the first failure";
    EXPECT_TRUE(list.AllOf(3, EncounterPhase::kStarted, &tested));
    EXPECT_EQ(tested, 4u);
    EncounterPhaseList empty;
    EXPECT_FALSE(empty.AllOf(0, EncounterPhase::kStarted));
}

TEST_F(EncounterPhaseTest, UpToANegativePhaseActsAsPhaseZero)
{
    AddStarted(3);
    EncounterPhaseCommand command;
    command.target = 4;
    command.phase = -3;
    command.upTo = true;
    list.ApplyCommand(command);
    EXPECT_EQ(list.phases[0]->GetState(), 4);
    EXPECT_TRUE(list.phases[0]->Flag(EncounterPhase::kUpTo));
    EXPECT_TRUE(list.phases[0]->Flag(EncounterPhase::kIsLast));
    EXPECT_EQ(list.phases[1]->GetState(), 1);
    EXPECT_FALSE(list.phases[1]->Flag(EncounterPhase::kUpTo));
    EXPECT_EQ(list.phases[2]->GetState(), 1);

    command.upTo = false;
    command.upToThen5 = true;
    command.phase = 0;
    list.ApplyCommand(command);
    EXPECT_EQ(list.phases[1]->GetState(), 5);
}

TEST_F(EncounterPhaseTest, CountTotalsWithANegativeUpToIsEmptyAndComplete)
{
    AddStarted(2);
    const EncounterTotals none = list.CountTotals(-1);
    EXPECT_TRUE(none.complete);
    EXPECT_EQ(none.total, 0u);
    const EncounterTotals counted = list.CountTotals(1);
    EXPECT_FALSE(counted.complete) << "phases in state 0 do not count";
}

}  // namespace

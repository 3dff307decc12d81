#include <gtest/gtest.h>

#include "entity/scene/EncounterPhaseList.h"
#include "entity/scene/NodeBuildQuery.h"
#include "entity/scene/SceneControllerRequestList.h"
#include "entity/scene/tests/ScriptNodeFixture.h"
#include "platform/core/DeltaTimer.h"
#include "tools/content/TableWriter.h"

namespace {

using namespace script_node_test;

// Tree passes whose answers the test sets.
class TestPasses final : public EncounterTreePasses {
public:
    bool Ready(ScriptNode&) override { return ready; }
    bool QueryA(ScriptNode&) override { return queryA; }
    void Show(ScriptNode&, bool) override { ++shows; }
    void Root(ScriptNode& root, int32_t value) override { roots.push_back({root.indexInParent, value}); }
    bool ready = true;
    std::vector<std::pair<uint32_t, int32_t>> roots;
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
        extraTables = {248};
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

TEST_F(EncounterPhaseTest, TheBuilderFilesIntoTheLastKeptPhaseUntilItIsConfigured)
{
    NodeBuildQuery builder;
    owner.builder = &builder;
    scope.key = ScriptNodeKey{1, {7, 9}};
    for (uint32_t i = 0; i < 25; ++i) {
        ASSERT_TRUE(list.AddPhase({&owner, true, false, 0}));
    }
    ASSERT_EQ(list.count, 24u);
    SceneControllerRequestList* kept = list.phases[23]->root.phaseRequests.get();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->pendingWord, 1u) << "a new phase request list starts with pending word 1";
    EXPECT_EQ(builder.GetRequestList(), kept) << "the dropped 25th phase did not leave its list behind";

    ScriptNode step;
    step.Init();
    NodeBuildDesc build;
    build.node = &step;
    EXPECT_TRUE(list.AddNodeToLastPhase(build));
    EXPECT_EQ(list.phases[23]->root.key, (ScriptNodeKey{2, {7, 9, 23}})) << "a phase's key adds its index";
    EXPECT_EQ((std::vector<int32_t>{step.key.ids[0], step.key.ids[1], step.key.ids[2]}), (std::vector<int32_t>{7, 9, 23}))
        << "a step takes its phase's three ids";
    EXPECT_NE(step.collector, nullptr) << "the node was built by the owner's builder";

    list.ConfigureLastPhase(EncounterPhaseConfig{});
    EXPECT_EQ(owner.builder, &builder) << "configuring keeps the builder for the next phase";
    EXPECT_EQ(builder.GetRequestList(), nullptr);
    EXPECT_TRUE(builder.IsRefreshPending());
    list.DestroyAll();
}

TEST_F(EncounterPhaseTest, APhaseTakesAtMostTwentyFourNodes)
{
    ASSERT_TRUE(list.AddPhase({&owner, false, false, 0}));
    std::vector<ScriptNode> steps(25);
    NodeBuildDesc build;
    for (uint32_t i = 0; i < 24; ++i) {
        build.node = &steps[i];
        EXPECT_TRUE(list.AddNodeToLastPhase(build));
    }
    build.node = &steps[24];
    EXPECT_FALSE(list.AddNodeToLastPhase(build));
    EXPECT_EQ(list.phases[0]->root.children.size(), 24u);
    list.DestroyAll();
}

TEST_F(EncounterPhaseTest, ValueSearchesRootVisitsAndTreeRegistration)
{
    AddStarted(3);
    ScriptNode step;
    step.value = 77;
    step.AttachTo(list.phases[1]->root);
    EXPECT_FALSE(list.FindValue(-1, 77));
    EXPECT_FALSE(list.FindValue(0, 77));
    EXPECT_TRUE(list.FindValue(1, 77));
    EXPECT_TRUE(list.FindValue(2, 77));
    EXPECT_FALSE(list.FindValue(2, 78));

    list.ForEachRoot(5);
    EXPECT_EQ(passes.roots, (std::vector<std::pair<uint32_t, int32_t>>{{0, 5}, {1, 5}, {2, 5}}));

    list.RegisterTrees(true);
    list.RegisterTrees(true);
    EXPECT_TRUE(g_scriptSystem->IsScopeTreeRegistered(&list.phases[2]->root));
    list.RegisterTrees(false);
    EXPECT_FALSE(g_scriptSystem->IsScopeTreeRegistered(&list.phases[0]->root));
    list.RegisterTrees(true);
    const ScriptNode* first = &list.phases[0]->root;
    list.DestroyAll();
    EXPECT_FALSE(g_scriptSystem->IsScopeTreeRegistered(first)) << "destroying the phases unregisters their trees";
}

TEST_F(EncounterPhaseTest, ATaskRowWithByte28GoesToTheLateHandle)
{
    TableWriter tasks(1);
    tasks.AddRow({42}, TableWriter::Record({0, 0, 0, 0, 0, 0, 0, 1}));  // byte 28 set
    tasks.AddRow({43}, TableWriter::Record({0, 0, 0, 0, 0, 0, 0, 0}));
    Fill(248, tasks);
    ASSERT_TRUE(list.AddPhase({&owner, true, false, 0}));
    EncounterPhaseConfig config;
    config.tasks.valid = true;
    config.tasks.taskIds[1] = 42;
    config.tasks.taskIds[3] = 43;
    list.ConfigureLastPhase(config);
    const EncounterPhase& phase = *list.phases[0];
    EXPECT_FALSE(phase.handles[1].GetKey().IsSet());
    EXPECT_EQ(phase.handles[2].GetKey().words[0], 42u) << "a late task starts with group 16";
    EXPECT_EQ(phase.handles[4].GetKey().words[0], 43u);
    EXPECT_FALSE(phase.handles[5].GetKey().IsSet());
    EXPECT_TRUE(phase.Flag(EncounterPhase::kFirstHandles));
    EXPECT_FALSE(phase.Flag(EncounterPhase::kPairPresent));
}

}  // namespace

#include "entity/scene/PhaseSequence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/core/tests/EntityTestFixture.h"
#include "story/ScriptSystem.h"

namespace {

using namespace entity_test;

// A row of table 737: group value, then the step array and the start-request array right after
// the 24-byte head, each step's successor list after all steps.
struct StepSpec {
    int32_t phaseId;
    int32_t taskId;
    int32_t taskValue;  // negative: none
    int32_t alternativeA;
    int32_t alternativeB;
    std::vector<int32_t> successors;
};

std::vector<uint8_t> PhaseRow(int32_t groupValue, const std::vector<StepSpec>& steps,
                              const std::vector<std::vector<uint8_t>>& starts)
{
    std::vector<uint8_t> row(24 + steps.size() * 32 + starts.size() * 8);
    auto put = [&row](size_t at, int32_t value) { std::memcpy(row.data() + at, &value, 4); };
    put(4, groupValue);
    put(8, 24);
    put(12, int32_t(steps.size()));
    const size_t startsAt = 24 + steps.size() * 32;
    put(16, int32_t(startsAt));
    put(20, int32_t(starts.size()));
    for (size_t i = 0; i < starts.size(); ++i) {
        for (size_t b = 0; b < starts[i].size(); ++b) {
            row[startsAt + i * 8 + 4 + b] = starts[i][b];
        }
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const size_t at = 24 + i * 32;
        const StepSpec& step = steps[i];
        put(at, step.phaseId);
        put(at + 16, step.taskId);
        put(at + 20, step.taskValue);
        put(at + 24, step.alternativeA);
        put(at + 28, step.alternativeB);
        const size_t listAt = row.size();
        for (int32_t successor : step.successors) {
            row.resize(row.size() + 4);
            put(row.size() - 4, successor);
        }
        put(at + 8, int32_t(listAt - at));
        put(at + 12, int32_t(step.successors.size()));
    }
    return row;
}

class PhaseSequenceTest : public EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {int32_t(PhaseSequence::kTable)};
        EntityFixture::SetUp();
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        TableWriter rows(1);
        // 1: task 50 (value 7) starts phase 10, which leads to phase 11; a start request of each
        // kind.
        rows.AddRow({1}, PhaseRow(3,
                                  {{0, 60, -1, 61, 0, {}},
                                   {0, 50, 7, 0, 0, {2}},
                                   {10, 0, -1, 0, 0, {3}},
                                   {11, 0, -1, 0, 0, {}},
                                   {0, 70, 1, 0, 0, {}}},
                                  {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}));
        rows.AddRow({2}, PhaseRow(0, {{0, 50, 7, 0, 0, {}}}, {}));
        rows.AddRow({3}, PhaseRow(3, {}, {{1, 0, 0}}));
        Fill(PhaseSequence::kTable, rows);
        owner.ownerId = 9;
        owner.ownerSubId = 1;
        for (int32_t task : {50, 60, 61, 70}) {
            g_scriptSystem->GetTaskTable().Define(Key(task));
        }
    }
    void TearDown() override
    {
        DestroyWorldObject(g_scriptSystem);
        EntityFixture::TearDown();
    }
    ScriptTaskKey Key(int32_t id) const
    {
        ScriptTaskKey key;
        key.words[0] = uint32_t(id);
        key.words[1] = uint32_t(owner.ownerId);
        key.words[2] = uint32_t(owner.ownerSubId);
        return key;
    }
    int32_t TaskState(int32_t id) const { return g_scriptSystem->GetTaskTable().GetNodeState(Key(id)); }
    PhaseSequenceOwner owner;
};

TEST_F(PhaseSequenceTest, SetupWithoutARowOrStepsGivesOne)
{
    struct Case {
        uint32_t row;
        int32_t result;
    };
    for (const Case& c : {Case{0, 1}, Case{99, 1}, Case{3, 1}, Case{1, 0}}) {
        PhaseSequence sequence;
        PhaseSequenceOwner fresh;
        EXPECT_EQ(sequence.Setup(&fresh, 0, c.row), c.result) << c.row;
    }
    PhaseSequence sequence;
    ASSERT_EQ(sequence.Setup(&owner, 0, 1), 0);
    EXPECT_EQ(sequence.GetGroupValue(), 3);
    ASSERT_EQ(sequence.GetStepCount(), 5u);
    EXPECT_EQ(sequence.GetStep(0).kind, PhaseSequence::kAlternativeTask);
    EXPECT_EQ(sequence.GetStep(0).id, 61);
    EXPECT_EQ(sequence.GetStep(0).value, 2);
    EXPECT_EQ(sequence.GetStep(1).kind, PhaseSequence::kValuedTask);
    EXPECT_EQ(sequence.GetStep(2).kind, PhaseSequence::kPhaseStep);
    EXPECT_EQ(owner.requestCount, 3u);
    EXPECT_EQ(std::vector<uint32_t>(owner.requests, owner.requests + 3), (std::vector<uint32_t>{2, 3, 4}));
}

TEST_F(PhaseSequenceTest, ModesActOnceAndNeedAGroupValue)
{
    PhaseSequence zero;
    ASSERT_EQ(zero.Setup(&owner, 0, 2), 0);
    zero.SetMode(1, 7);
    EXPECT_EQ(zero.GetMode(), 0) << "with group value 0 only mode 0 is accepted";
    EXPECT_EQ(TaskState(50), 0);

    PhaseSequence sequence;
    ASSERT_EQ(sequence.Setup(&owner, 0, 1), 0);
    sequence.SetMode(1, 7);
    EXPECT_EQ(TaskState(61), ScriptTaskTable::kNodeRunning) << "the leading alternative step";
    EXPECT_EQ(TaskState(50), ScriptTaskTable::kNodeRunning);
    EXPECT_EQ(TaskState(70), 0);
    EXPECT_EQ(sequence.GetStep(2).value, 1);
    ASSERT_NE(owner.phases.Find(10), nullptr);
    g_scriptSystem->GetTaskTable().Finish(Key(50));
    sequence.SetMode(1, 7);
    EXPECT_EQ(TaskState(50), ScriptTaskTable::kNodeFinished) << "the same mode twice acts once";

    sequence.SetMode(3, 7);
    EXPECT_EQ(sequence.GetStep(2).value, 2);
    EXPECT_EQ(sequence.GetStep(3).value, 1);
    owner.phases.Find(10)->ready = false;
    EXPECT_TRUE(sequence.AllPhasesReady()) << "phase 10 no longer waits to start";
    owner.phases.Find(11)->ready = false;
    EXPECT_FALSE(sequence.AllPhasesReady());

    // A phase without entries completes at the next advance; one with an open entry waits.
    ScriptPhaseSet::Phase* phase = owner.phases.Find(10);
    phase->presence = 0b10;
    phase->entryStates[1] = 2;
    owner.phases.Find(11)->presence = 0b1;  // phase 11 has an open entry
    sequence.Advance();
    EXPECT_EQ(sequence.GetStep(2).value, 2);
    phase->entryStates[1] = 3;
    sequence.Advance();
    EXPECT_EQ(sequence.GetStep(2).value, 0);
    EXPECT_EQ(owner.phases.Find(10), nullptr);
    EXPECT_EQ(sequence.GetStep(3).value, 2);

    sequence.SetMode(0, 0);
    EXPECT_EQ(owner.phases.GetCount(), 0u);
    EXPECT_EQ(TaskState(61), ScriptTaskTable::kNodeFinished) << "stopped: it leads the list";
    EXPECT_EQ(TaskState(70), 0) << "after the first phase step: not stopped";
}

}  // namespace

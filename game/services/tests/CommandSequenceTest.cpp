#include "game/services/CommandSequenceSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/services/CommandSequenceFactory.h"
#include "game/world/WorldObject.h"
#include "platform/core/Result.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"

namespace {

std::vector<std::string> g_sequenceLog;

// Instant: logs its type and parameters.
template <int Type>
class LoggingCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        g_sequenceLog.push_back(std::to_string(Type) + ":" + std::to_string(step.P1()) + "," + std::to_string(step.P2()) +
                                "," + std::to_string(step.P3()) + " t" + std::to_string(step.characterId) + "/" +
                                std::to_string(step.layoutId) + "/" + std::to_string(step.groupId) + " s" +
                                std::to_string(GetContext()->GetScriptId()));
        return false;
    }
};

// Keeps running for P1 updates.
class CountingCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep& step) override
    {
        m_left = step.P1();
        g_sequenceLog.push_back("count start");
        return m_left > 0;
    }
    bool Update(float) override
    {
        g_sequenceLog.push_back("count " + std::to_string(m_left));
        return --m_left > 0;
    }

private:
    int32_t m_left = 0;
};

// Resets every runner from inside its own update (as a script reacting to a message might).
class ResettingCommand final : public SequenceCommand {
protected:
    bool Start(const SequenceStep&) override { return true; }
    bool Update(float) override
    {
        g_sequenceLog.push_back("reset");
        g_commandSequenceSystem->ResetAll();
        return true;
    }
};

uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// One step row: type, target kind and value, parameters (entries of 8 bytes after the six words).
std::vector<uint8_t> StepRecord(uint32_t type, std::vector<uint32_t> parameters = {}, uint32_t targetKind = 0,
                                uint32_t target = 0, uint32_t declaredCount = UINT32_MAX, uint32_t offset = 24)
{
    std::vector<uint32_t> words = {0, type, offset,
                                   declaredCount == UINT32_MAX ? static_cast<uint32_t>(parameters.size()) : declaredCount,
                                   targetKind, target};
    for (uint32_t p : parameters) {
        words.push_back(0xEEEEEEEE);
        words.push_back(p);
    }
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

class CommandSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sequenceLog.clear();
        CommandSequenceFactory::Register<LoggingCommand<5>>(5);
        CommandSequenceFactory::Register<LoggingCommand<6>>(6);
        CommandSequenceFactory::Register<CountingCommand>(9);
        CommandSequenceFactory::Register<ResettingCommand>(13);
        ASSERT_TRUE(tables.Open({CommandSequenceRunner::kStepTableId, CommandSequenceRunner::kCommandTypeTableId}));
        g_commandSequenceSystem = CreateWorldObject<CommandSequenceSystem>();
        ASSERT_TRUE(g_commandSequenceSystem->Initialize());
        system = g_commandSequenceSystem;
        TableWriter types(1);
        types.AddRow({5}, TableWriter::Record({0, 1}));  // byte 4 set
        types.AddRow({6}, TableWriter::Record({0, 0}));  // byte 4 clear
        ASSERT_TRUE(tables.Fill(CommandSequenceRunner::kCommandTypeTableId, types));
    }
    void TearDown() override
    {
        DestroyWorldObject(g_commandSequenceSystem);
        CommandSequenceFactory::ResetRegistrations();
    }
    void FillSteps(const TableWriter& steps) { ASSERT_TRUE(tables.Fill(CommandSequenceRunner::kStepTableId, steps)); }

    // Starts a runner the way scripts do: start, then let go of it.
    void Run(int32_t sequence, SequenceContext context = {})
    {
        CommandSequenceRunner* runner = system->CreateRunner();
        ASSERT_NE(runner, nullptr);
        runner->Start(sequence, context);
        runner->Release();
    }

    TestTableSet tables;
    CommandSequenceSystem* system = nullptr;
};

TEST_F(CommandSequenceTest, NoSequenceLeavesNoRunner)
{
    TableWriter steps(2);
    steps.AddRow({7, 0}, StepRecord(9, {3}));
    FillSteps(steps);
    Run(0);
    Run(8);  // no rows
    EXPECT_EQ(system->GetLiveRunnerCount(), 0u);
    EXPECT_EQ(system->GetRunnerBlocksInUse(), 0u) << "the released runners went back to the pool";
    EXPECT_TRUE(g_sequenceLog.empty());
}

TEST_F(CommandSequenceTest, InstantStepsRunInsideStartInStepOrder)
{
    TableWriter steps(2);
    steps.AddRow({7, 2}, StepRecord(6, {30}));
    steps.AddRow({7, 0}, StepRecord(5, {10, 11, 12}, SequenceStep::kTargetCharacter, 4));
    steps.AddRow({7, 1}, StepRecord(0, {99}));  // type 0: passed over
    steps.AddRow({7, 3}, StepRecord(2, {99}));  // no command of that type
    steps.AddRow({7, 4}, StepRecord(5, {40}, SequenceStep::kTargetLayoutId, 55));
    steps.AddRow({7, 5}, StepRecord(6, {}, SequenceStep::kTargetGroup, 236));
    steps.AddRow({8, 0}, StepRecord(5, {80}));
    FillSteps(steps);
    SequenceContext context;
    context.scriptId = 3;
    Run(7, context);
    EXPECT_EQ(g_sequenceLog, (std::vector<std::string>{"5:10,11,12 t4/0/0 s3", "6:30,0,0 t0/0/0 s3",
                                                       "5:40,0,0 t0/55/0 s3", "6:0,0,0 t0/0/236 s3"}));
    EXPECT_EQ(system->GetLiveRunnerCount(), 0u) << "never listed";
    EXPECT_EQ(system->GetRunnerBlocksInUse(), 0u);
}

TEST_F(CommandSequenceTest, AWaitingStepKeepsTheRunnerUntilTheSequenceEnds)
{
    TableWriter steps(2);
    steps.AddRow({7, 0}, StepRecord(5, {1}));
    steps.AddRow({7, 1}, StepRecord(9, {2}));
    steps.AddRow({7, 2}, StepRecord(1, {FloatWord(0.25f)}));
    steps.AddRow({7, 3}, StepRecord(5, {2}));
    FillSteps(steps);
    Run(7);
    ASSERT_EQ(system->GetLiveRunnerCount(), 1u);
    EXPECT_EQ(system->GetRunnerBlocksInUse(), 1u) << "the list holds it after the script let go";
    EXPECT_EQ(g_sequenceLog, (std::vector<std::string>{"5:1,0,0 t0/0/0 s0", "count start"}));
    system->UpdateBySeconds(0.1f);  // count 2 -> 1
    system->UpdateBySeconds(0.1f);  // count ends; the wait begins
    EXPECT_EQ(system->GetLiveRunnerCount(), 1u);
    system->UpdateBySeconds(0.1f);
    system->UpdateBySeconds(0.1f);
    EXPECT_EQ(g_sequenceLog.size(), 4u) << "still waiting after 0.2 of 0.25 seconds";
    system->UpdateBySeconds(0.1f);
    EXPECT_EQ(g_sequenceLog.back(), "5:2,0,0 t0/0/0 s0");
    EXPECT_EQ(system->GetLiveRunnerCount(), 0u);
    EXPECT_EQ(system->GetRunnerBlocksInUse(), 0u);
}

TEST_F(CommandSequenceTest, LeavingTheStageOrEvent307StopsAWaitWithoutItsRemainingSteps)
{
    TableWriter steps(2);
    steps.AddRow({7, 0}, StepRecord(1, {FloatWord(5.0f)}));
    steps.AddRow({7, 1}, StepRecord(5, {1}));
    FillSteps(steps);
    for (int way = 0; way < 3; ++way) {
        g_sequenceLog.clear();
        Run(7);
        Run(7);
        ASSERT_EQ(system->GetLiveRunnerCount(), 2u);
        if (way == 0) {
            system->OnStageLeft();
        } else if (way == 1) {
            system->OnGameEvent(307);
        } else {
            system->OnGameEvent(306);  // any other event changes nothing
            EXPECT_EQ(system->GetLiveRunnerCount(), 2u);
            system->ResetAll();
        }
        EXPECT_EQ(system->GetLiveRunnerCount(), 0u);
        EXPECT_EQ(system->GetRunnerBlocksInUse(), 0u);
        system->UpdateBySeconds(10.0f);
        EXPECT_TRUE(g_sequenceLog.empty()) << way;
    }
}

TEST_F(CommandSequenceTest, AResetFromInsideACommandStopsItsOwnRunnerSafely)
{
    TableWriter steps(2);
    steps.AddRow({7, 0}, StepRecord(9, {5}));
    steps.AddRow({8, 0}, StepRecord(13));
    steps.AddRow({8, 1}, StepRecord(5, {1}));
    FillSteps(steps);
    Run(7);
    Run(8);
    ASSERT_EQ(system->GetLiveRunnerCount(), 2u);
    system->UpdateBySeconds(0.1f);
    EXPECT_EQ(g_sequenceLog, (std::vector<std::string>{"count start", "count 5", "reset"}));
    EXPECT_EQ(system->GetLiveRunnerCount(), 0u);
    EXPECT_EQ(system->GetRunnerBlocksInUse(), 0u);
}

TEST_F(CommandSequenceTest, FiltersPassStepsOverByTheirCommandTypeRow)
{
    TableWriter steps(2);
    steps.AddRow({7, 0}, StepRecord(5, {1}));  // type row byte 4 set
    steps.AddRow({7, 1}, StepRecord(6, {2}));  // type row byte 4 clear
    steps.AddRow({7, 2}, StepRecord(9, {0}));  // no type row: never passed over
    FillSteps(steps);
    struct Case {
        uint8_t a, b;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {0, 0, {"5:1,0,0 t0/0/0 s0", "6:2,0,0 t0/0/0 s0", "count start"}},
        {1, 0, {"5:1,0,0 t0/0/0 s0", "count start"}},
        {0, 1, {"6:2,0,0 t0/0/0 s0", "count start"}},
        {1, 1, {"5:1,0,0 t0/0/0 s0", "count start"}},  // A wins
    };
    for (const Case& c : cases) {
        g_sequenceLog.clear();
        SequenceContext context;
        context.filterA = c.a;
        context.filterB = c.b;
        Run(7, context);
        EXPECT_EQ(g_sequenceLog, c.log) << int(c.a) << int(c.b);
    }
}

TEST_F(CommandSequenceTest, ParameterListsAreReadWithinTheTable)
{
    TableWriter steps(2);
    steps.AddRow({7, 0}, StepRecord(5, {1, 2, 3, 4}));              // a fourth does not fit
    steps.AddRow({7, 1}, StepRecord(5, {5}, 0, 0, 0x40000000));     // a huge count
    steps.AddRow({7, 2}, StepRecord(5, {6}, 0, 0, 1, 0x7FFFFFF0));  // an offset far past the records
    steps.AddRow({7, 3}, StepRecord(5, {7}, 0, 0, 1, 4));           // an offset inside the fixed words
    FillSteps(steps);
    Run(7);
    ASSERT_EQ(g_sequenceLog.size(), 4u);
    EXPECT_EQ(g_sequenceLog[0], "5:1,2,3 t0/0/0 s0");
    EXPECT_EQ(g_sequenceLog[1].substr(0, 4), "5:5,");
    EXPECT_EQ(g_sequenceLog[2], "5:0,0,0 t0/0/0 s0");
    EXPECT_EQ(g_sequenceLog[3], "5:0,0,0 t0/0/0 s0");
}

TEST_F(CommandSequenceTest, WithoutItsPoolTheSystemHandsOutNoRunner)
{
    system->Shutdown();
    ASSERT_EQ(InitializeResultLog(), 0);
    EXPECT_EQ(system->CreateRunner(), nullptr);
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96020000));
    DestroyResultLog();
    ASSERT_TRUE(system->Initialize());
    std::vector<CommandSequenceRunner*> runners;
    for (uint32_t i = 0; i < 2 * CommandSequenceSystem::kRunnerBlocks; ++i) {
        runners.push_back(system->CreateRunner());
        ASSERT_NE(runners.back(), nullptr) << "the pool grows past its first eight blocks";
    }
    for (CommandSequenceRunner* runner : runners) {
        runner->Release();
    }
    EXPECT_EQ(system->GetRunnerBlocksInUse(), 0u);
}

}  // namespace

namespace {

TEST_F(CommandSequenceTest, TearingTheSystemDownReportsNothing)
{
    Run(0);
    ASSERT_EQ(InitializeResultLog(), 0);
    DestroyWorldObject(g_commandSequenceSystem);
    EXPECT_EQ(GetFirstRecordedResult(), 0) << "no allocator is destroyed while it is still counted";
    DestroyResultLog();
}

}  // namespace

namespace {

TEST_F(CommandSequenceTest, ALiveRunnerStartedAgainIsListedOnce)
{
    TableWriter steps(2);
    steps.AddRow({7, 0}, StepRecord(9, {3}));
    steps.AddRow({8, 0}, StepRecord(9, {1}));
    steps.AddRow({8, 1}, StepRecord(5, {8}));
    FillSteps(steps);
    CommandSequenceRunner* runner = system->CreateRunner();
    ASSERT_NE(runner, nullptr);
    runner->Start(7, SequenceContext{});
    runner->Start(8, SequenceContext{});  // drops the first sequence's wait
    EXPECT_EQ(system->GetLiveRunnerCount(), 1u);
    EXPECT_EQ(runner->GetSequenceId(), 8);
    runner->Release();
    system->UpdateBySeconds(0.1f);
    EXPECT_EQ(g_sequenceLog.back(), "5:8,0,0 t0/0/0 s0");
    EXPECT_EQ(system->GetLiveRunnerCount(), 0u);
    EXPECT_EQ(system->GetRunnerBlocksInUse(), 0u);
}

}  // namespace

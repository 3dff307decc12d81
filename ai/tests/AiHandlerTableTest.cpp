#include "ai/AiHandlerTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

struct FakeStep {
    int value = 0;
};

// An owner whose handler of id I records I; its empty handler records nothing.
struct FakeRunner {
    std::vector<int> calls;
    void Nothing(const FakeStep&) {}
    template <int I>
    void Handle(const FakeStep& step)
    {
        calls.push_back(I * 1000 + step.value);
    }
};

template <size_t N>
using FakeTable = AiHandlerTable<FakeRunner, FakeStep, N>;

// A table in which every id has its own handler except the listed empty ones, built as a
// constant before the program runs.
template <size_t N, size_t E>
constexpr FakeTable<N> MakeFakeTable(const uint32_t (&empty)[E])
{
    FakeTable<N> table(&FakeRunner::Nothing);
    [&]<size_t... I>(std::index_sequence<I...>) {
        (table.Set(uint32_t(I), &FakeRunner::Handle<int(I)>), ...);
    }(std::make_index_sequence<N>());
    for (uint32_t id : empty)
        table.Set(id, &FakeRunner::Nothing);
    return table;
}

constinit const auto kCommandTable = MakeFakeTable<kAiCommandHandlerCount>(kAiEmptyCommandHandlers);
constinit const auto kStepTable = MakeFakeTable<kAiStepHandlerCount>(kAiEmptyStepHandlers);

template <size_t E>
bool Listed(const uint32_t (&ids)[E], uint32_t id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

}  // namespace

TEST(AiHandlerTableTest, CommandIdsReachTheirHandlerExceptTheEmptyOnes)
{
    EXPECT_EQ(kCommandTable.Size(), 50u);
    FakeRunner runner;
    for (uint32_t id = 0; id < kAiCommandHandlerCount; ++id) {
        SCOPED_TRACE(id);
        runner.calls.clear();
        EXPECT_TRUE(kCommandTable.Call(runner, id, FakeStep{7}));
        const bool empty = id == 0 || id == 10 || id == 11 || id == 13 || id == 14;
        EXPECT_EQ(kCommandTable.IsEmpty(id), empty);
        EXPECT_EQ(Listed(kAiEmptyCommandHandlers, id), empty);
        if (empty)
            EXPECT_TRUE(runner.calls.empty());
        else
            EXPECT_EQ(runner.calls, std::vector<int>{int(id) * 1000 + 7});
    }
}

TEST(AiHandlerTableTest, StepKindsBeyondTheTableCallNothing)
{
    EXPECT_EQ(kStepTable.Size(), 38u);
    FakeRunner runner;
    for (uint32_t kind : {9u, 10u, 11u, 0u})
        EXPECT_TRUE(kStepTable.IsEmpty(kind));
    EXPECT_TRUE(kStepTable.Call(runner, 37, FakeStep{1}));
    EXPECT_FALSE(kStepTable.Call(runner, 38, FakeStep{2}));
    EXPECT_FALSE(kStepTable.Call(runner, 0xFFFFFFFFu, FakeStep{3}));
    EXPECT_EQ(kStepTable.At(38), nullptr);
    EXPECT_FALSE(kStepTable.IsEmpty(38));
    EXPECT_EQ(runner.calls, std::vector<int>{37001});
}

#include <gtest/gtest.h>

#include "entity/actor/CountedModifier.h"

namespace {

// A movement block of four accumulators.
class FakeAccumulators final : public ModifierAccumulatorOwner {
public:
    float* GetModifierAccumulator(uint32_t index) override { return index < 4 ? &values[index] : nullptr; }
    uint32_t GetModifierBlockFlags() const override { return flags; }

    float values[4] = {};
    uint32_t flags = 0;
};

class ThresholdModifier final : public CountedModifier {
public:
    ThresholdModifier(ModifierAccumulatorOwner* owner, uint32_t threshold, uint32_t index)
        : CountedModifier(owner), m_threshold(threshold), m_index(index)
    {
    }
    uint32_t GetThreshold() const override { return m_threshold; }
    float GetAmount() const override { return 0.5f; }
    uint32_t GetTargetIndex() const override { return m_index; }

private:
    uint32_t m_threshold;
    uint32_t m_index;
};

TEST(CountedModifierTest, AppliesFromItsThresholdOn)
{
    FakeAccumulators block;
    ThresholdModifier modifier(&block, 3, 2);
    modifier.OnCount();
    modifier.OnCount();
    EXPECT_EQ(block.values[2], 0.0f);
    modifier.OnCount();
    EXPECT_EQ(block.values[2], 0.5f);
    modifier.OnCount();
    EXPECT_EQ(block.values[2], 1.0f);
    EXPECT_EQ(modifier.GetCount(), 4u);
}

TEST(CountedModifierTest, FirstAccumulatorIsSkippedWhileHeld)
{
    FakeAccumulators block;
    block.flags = ModifierAccumulatorOwner::kFirstAccumulatorHeld;
    ThresholdModifier first(&block, 0, 0);
    first.OnCount();
    EXPECT_EQ(block.values[0], 0.0f);
    ThresholdModifier second(&block, 0, 1);
    second.OnCount();
    EXPECT_EQ(block.values[1], 0.5f);
    block.flags = 0;
    first.OnCount();
    EXPECT_EQ(block.values[0], 0.5f);
}

TEST(CountedModifierTest, WithoutOwnerOrAccumulatorOnlyCounts)
{
    ThresholdModifier lone(nullptr, 0, 0);
    lone.OnCount();
    EXPECT_EQ(lone.GetCount(), 1u);
    FakeAccumulators block;
    ThresholdModifier outside(&block, 0, 9);
    outside.OnCount();
    EXPECT_EQ(outside.GetCount(), 1u);
}

TEST(CountedModifierTest, StopAndMarkDone)
{
    ThresholdModifier soft(nullptr, 0, 0);
    EXPECT_EQ(soft.Stop(false), 1u);
    ThresholdModifier forced(nullptr, 0, 0);
    EXPECT_EQ(forced.Stop(true), 3u);
    forced.MarkDone();
    EXPECT_EQ(forced.GetFlags(), 7u);
}

}  // namespace

#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"

#include <gtest/gtest.h>

namespace {

TEST(BindingLayoutTest, ALayoutWithoutSlotsHasNoWordsAndEmptyRanges)
{
    BindingLayoutCache cache;
    const LayoutDescription description(0, 0, 0, 0);
    BindingLayout* layout = cache.Acquire(description.bytes, nullptr);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->SlotWords(), nullptr);
    EXPECT_EQ(layout->SlotWordCount(), 0u);
    EXPECT_EQ(layout->ConstantBufferRange(), 0);
    EXPECT_EQ(layout->TextureRange(), 0);
    EXPECT_EQ(layout->SamplerRange(), 0);
    EXPECT_EQ(layout->UnorderedAccessRange(), 0);
    // A second request is the same shared layout.
    BindingLayout* again = cache.Acquire(description.bytes, nullptr);
    EXPECT_EQ(again, layout);
    EXPECT_EQ(cache.EntryCount(), 1u);
    layout->Release();
    again->Release();
}

TEST(BindingLayoutTest, RangesSpanEachGroupsRegisters)
{
    EXPECT_EQ(GetRegisterRange(nullptr, 0), 0);
    const uint32_t textures[] = {3, 7 | (12u << 16), 5};
    EXPECT_EQ(GetRegisterRange(textures, 3), 3 | (5 << 8));

    BindingLayoutCache cache;
    const LayoutDescription description(1, 3, 1, 2);
    const uint32_t words[] = {2, 3, 7, 5, 1, 4, 6};
    BindingLayout* layout = cache.Acquire(description.bytes, words);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->SlotWordCount(), 7u);
    EXPECT_EQ(layout->ConstantBufferRange(), 2 | (1 << 8));
    EXPECT_EQ(layout->TextureRange(), 3 | (5 << 8));
    EXPECT_EQ(layout->SamplerRange(), 1 | (1 << 8));
    EXPECT_EQ(layout->UnorderedAccessRange(), 4 | (3 << 8));
    layout->Release();
}

TEST(BindingLayoutTest, LayoutsThatDifferOnlyInAnUnorderedAccessWordStayApart)
{
    BindingLayoutCache cache;
    const LayoutDescription description(1, 1, 0, 1);
    const uint32_t first[] = {0, 1, 2};
    const uint32_t second[] = {0, 1, 3};
    EXPECT_EQ(BindingLayoutCache::Hash(description.bytes, first), BindingLayoutCache::Hash(description.bytes, second));
    BindingLayout* a = cache.Acquire(description.bytes, first);
    BindingLayout* b = cache.Acquire(description.bytes, second);
    BindingLayout* c = cache.Acquire(description.bytes, first);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(cache.EntryCount(), 2u);
    a->Release();
    b->Release();
    c->Release();
}

TEST(BindingLayoutTest, PurgeDropsOnlyTheLayoutsNobodyElseHolds)
{
    BindingLayoutCache cache;
    const uint32_t word = 4;
    BindingLayout* held = cache.Acquire(LayoutDescription(1, 0, 0, 0).bytes, &word);
    BindingLayout* dropped = cache.Acquire(LayoutDescription(0, 1, 0, 0).bytes, &word);
    dropped->Release();
    EXPECT_EQ(cache.Purge(), 1u);
    EXPECT_EQ(cache.EntryCount(), 1u);
    // The kept layout is still found after the map was rebuilt.
    BindingLayout* again = cache.Acquire(LayoutDescription(1, 0, 0, 0).bytes, &word);
    EXPECT_EQ(again, held);
    held->Release();
    again->Release();
}

TEST(BindingLayoutTest, SlotsWithoutWordsAreRefused)
{
    BindingLayoutCache cache;
    EXPECT_EQ(cache.Acquire(LayoutDescription(2, 0, 0, 0).bytes, nullptr), nullptr);
    EXPECT_EQ(cache.EntryCount(), 0u);
}

}  // namespace

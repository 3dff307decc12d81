#include "data/resource/CharacterLoaderCache.h"

#include <gtest/gtest.h>

namespace {

const DataRow* FakeRow(uintptr_t n)
{
    return reinterpret_cast<const DataRow*>(n * 8);
}

CharacterFileSet Set(const DataRow* variant, const DataRow* appearance)
{
    CharacterFileSet set;
    set.Clear();
    set.variantRow = variant;
    set.appearanceRow = appearance;
    return set;
}

TEST(CharacterLoaderCacheTest, FindFallsBackToOptionZeroOnlyWhenAllowed)
{
    CharacterLoaderCache cache;
    const CharacterFileSet* stored =
        cache.FindOrInsert({1, 2, 0}, Set(FakeRow(1), FakeRow(2)));

    EXPECT_EQ(cache.Find({1, 2, 0}, false), stored);
    EXPECT_EQ(cache.Find({1, 2, 5}, true), stored);
    EXPECT_EQ(cache.Find({1, 2, 5}, false), nullptr);
    EXPECT_EQ(cache.Find({1, 3, 5}, true), nullptr);
    EXPECT_EQ(cache.Find({2, 2, 0}, true), nullptr);
}

TEST(CharacterLoaderCacheTest, ExactOptionWinsOverTheFallback)
{
    CharacterLoaderCache cache;
    cache.FindOrInsert({1, 2, 0}, Set(FakeRow(1), nullptr));
    const CharacterFileSet* exact =
        cache.FindOrInsert({1, 2, 5}, Set(FakeRow(3), nullptr));
    EXPECT_EQ(cache.Find({1, 2, 5}, true), exact);
}

TEST(CharacterLoaderCacheTest, FindOrInsertOfAPresentKeyKeepsTheStoredSet)
{
    CharacterLoaderCache cache;
    cache.FindOrInsert({7, 0, 1}, Set(FakeRow(1), FakeRow(2)));
    const CharacterFileSet* again =
        cache.FindOrInsert({7, 0, 1}, Set(FakeRow(9), FakeRow(9)));
    EXPECT_EQ(again->variantRow, FakeRow(1));
    EXPECT_EQ(again->appearanceRow, FakeRow(2));
}

TEST(CharacterLoaderCacheTest, ShutdownErasesEverySet)
{
    CharacterLoaderCache cache;
    cache.FindOrInsert({7, 0, 0}, Set(FakeRow(1), nullptr));
    cache.Shutdown();
    EXPECT_EQ(cache.Find({7, 0, 0}, true), nullptr);
}

TEST(CharacterLoaderCacheTest, EraseTakesOnlyTheExactKey)
{
    CharacterLoaderCache cache;
    cache.FindOrInsert({7, 3, 0}, Set(FakeRow(1), nullptr));
    EXPECT_FALSE(cache.Erase({7, 3, 1}));
    EXPECT_FALSE(cache.Erase({7, 0, 0}));
    EXPECT_TRUE(cache.Erase({7, 3, 0}));
    EXPECT_EQ(cache.GetCount(), 0u);
}

} // namespace

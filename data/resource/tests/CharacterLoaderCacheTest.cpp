#include "data/resource/CharacterLoaderCache.h"

#include <gtest/gtest.h>

namespace {

const DataRow* FakeRow(uintptr_t n)
{
    return reinterpret_cast<const DataRow*>(n * 8);
}

TEST(CharacterLoaderCacheTest, FindFallsBackToOptionZeroOnlyWhenAllowed)
{
    CharacterLoaderCache cache;
    const CharacterResourceLoader* stored =
        cache.FindOrInsert({1, 2, 0}, CharacterResourceLoader{FakeRow(1), FakeRow(2)});

    EXPECT_EQ(cache.Find({1, 2, 0}, false), stored);
    EXPECT_EQ(cache.Find({1, 2, 5}, true), stored);
    EXPECT_EQ(cache.Find({1, 2, 5}, false), nullptr);
    EXPECT_EQ(cache.Find({1, 3, 5}, true), nullptr);
    EXPECT_EQ(cache.Find({2, 2, 0}, true), nullptr);
}

TEST(CharacterLoaderCacheTest, ExactOptionWinsOverTheFallback)
{
    CharacterLoaderCache cache;
    cache.FindOrInsert({1, 2, 0}, CharacterResourceLoader{FakeRow(1), nullptr});
    const CharacterResourceLoader* exact =
        cache.FindOrInsert({1, 2, 5}, CharacterResourceLoader{FakeRow(3), nullptr});
    EXPECT_EQ(cache.Find({1, 2, 5}, true), exact);
}

TEST(CharacterLoaderCacheTest, FindOrInsertOfAPresentKeyKeepsTheStoredRecord)
{
    CharacterLoaderCache cache;
    cache.FindOrInsert({7, 0, 1}, CharacterResourceLoader{FakeRow(1), FakeRow(2)});
    const CharacterResourceLoader* again =
        cache.FindOrInsert({7, 0, 1}, CharacterResourceLoader{FakeRow(9), FakeRow(9)});
    EXPECT_EQ(again->variantRow, FakeRow(1));
    EXPECT_EQ(again->appearanceRow, FakeRow(2));
}

TEST(CharacterLoaderCacheTest, ShutdownErasesEveryRecord)
{
    CharacterLoaderCache cache;
    cache.FindOrInsert({7, 0, 0}, CharacterResourceLoader{FakeRow(1), nullptr});
    cache.Shutdown();
    EXPECT_EQ(cache.Find({7, 0, 0}, true), nullptr);
}

} // namespace

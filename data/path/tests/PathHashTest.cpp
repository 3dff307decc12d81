#include "data/path/PathHash.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(PathHashTest, KnownValuesAndNormalisation)
{
    EXPECT_EQ(HashResourcePath(""), 0x811C9DC5u);
    EXPECT_EQ(HashResourcePath(nullptr), 0x811C9DC5u);
    EXPECT_EQ(HashResourcePath("a"), 0x050C5D7Eu);
    const uint32_t normal = HashResourcePath("chara/c0001/model/body.mdl");
    for (const char* spelling : {"Chara/C0001/Model/BODY.mdl", "chara//c0001///model/body.mdl",
                                 "chara\\c0001\\model\\body.mdl", "chara\\/c0001/\\model/body.mdl"})
        EXPECT_EQ(HashResourcePath(spelling), normal) << spelling;
    EXPECT_NE(HashResourcePath("chara/c0001/model/body.mdk"), normal);
}

TEST(PathHashTest, HighBytesAreSignExtendedOnlyInThePathHash)
{
    // With sign extension the byte 0xE3 xors 0xFFFFFFE3 into the hash: the upper bits change.
    const uint32_t h = HashResourcePath("\xE3");
    EXPECT_EQ(h, (0x811C9DC5u * 16777619u) ^ 0xFFFFFFE3u);
    EXPECT_EQ(HashName("\xE3", 1), (0x811C9DC5u * 16777619u) ^ 0xE3u);
    EXPECT_EQ(HashName("a", 1), HashResourcePath("a"));
    EXPECT_EQ(HashName("", 0), 0x811C9DC5u);
    EXPECT_NE(HashName("A", 1), HashResourcePath("A"));  // the name hash does not fold case
}

}  // namespace

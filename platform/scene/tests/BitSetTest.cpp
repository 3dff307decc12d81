#include "platform/scene/BitSet.h"

#include <gtest/gtest.h>

namespace {

TEST(BitSetTest, InlineWordsUpToFourThenOwnedWords) {
    struct Case {
        uint32_t bits;
        uint32_t words;
        bool owns;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{256, 4, false}, Case{257, 5, true},
                         Case{393216, 6144, true}, Case{6144, 96, true}}) {
        BitSet set;
        ASSERT_TRUE(set.Resize(c.bits));
        EXPECT_EQ(set.WordCount(), c.words) << c.bits;
        EXPECT_EQ(set.OwnsWords(), c.owns) << c.bits;
        EXPECT_EQ(set.Words() == nullptr, c.bits == 0) << c.bits;
        if (c.bits > 0) {
            set.SetAtomic(c.bits - 1);
            EXPECT_TRUE(set.Test(c.bits - 1));
            set.Clear(c.bits - 1);
            EXPECT_FALSE(set.Test(c.bits - 1));
        }
    }
}

TEST(BitSetTest, ResizeClearsEveryBit) {
    BitSet set;
    ASSERT_TRUE(set.Resize(100));
    set.Set(3);
    set.Set(99);
    ASSERT_TRUE(set.Resize(1000));
    ASSERT_TRUE(set.Resize(100));
    EXPECT_FALSE(set.Test(3));
    EXPECT_FALSE(set.Test(99));
}

}  // namespace

#include "gpu/state/DrawStateWords.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawStateWordsTest, TheDepthOffWordComesFromTheDefault)
{
    EXPECT_EQ(kDepthOffDepthStencilWord, 0xFFFF00001C00000Cull);
    // Whatever the depth bits held before, they end as "off, less-equal"; bit 32 is cleared.
    EXPECT_EQ(DepthOffDepthStencilWord(0xFFFF00011C001FFFull), 0xFFFF00001C00000Cull);
    EXPECT_EQ(DepthOffDepthStencilWord(0), 0xCull);
}

}  // namespace

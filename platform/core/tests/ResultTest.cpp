#include "platform/core/Result.h"

#include <gtest/gtest.h>

TEST(ResultTest, SignDecidesSuccess)
{
    EXPECT_TRUE(Succeeded(kResultOk));
    EXPECT_TRUE(Succeeded(18));
    EXPECT_TRUE(Failed(ResultCode(0x96040007)));
    EXPECT_EQ(ReportResult("", nullptr, ResultCode(0x96000006), kLevelError), ResultCode(0x96000006));
}

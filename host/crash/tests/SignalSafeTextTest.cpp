#include "host/crash/CrashSignals.h"

#include <gtest/gtest.h>

namespace {

TEST(SignalSafeTextTest, FormatsAndStopsAtItsCapacity)
{
    char buffer[64];
    host::SignalSafeText text(buffer, sizeof buffer);
    text.Text("0x").Hex(0xC0000005u, 8).Text(" ").Decimal(7, 2).Text(" ").Decimal(1234);
    EXPECT_STREQ(text.Data(), "0xc0000005 07 1234");
    char small[5];
    host::SignalSafeText cut(small, sizeof small);
    cut.Text("abcdef");
    EXPECT_STREQ(cut.Data(), "abcd");
    EXPECT_EQ(cut.Size(), 4u);
}

} // namespace

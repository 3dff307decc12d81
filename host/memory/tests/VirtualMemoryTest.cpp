#include "host/memory/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace host;

TEST(VirtualMemoryTest, ReserveCommitDecommitRelease)
{
    uint32_t error = 99;
    const uint64_t size = 64ull << 20;
    auto* base = static_cast<uint8_t*>(ReserveAddressSpace(size, &error));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(IsCommitted(base));

    const uint64_t unit = 0x4000;
    ASSERT_TRUE(CommitPages(base + unit, unit, &error));
    EXPECT_TRUE(IsCommitted(base + unit));
    EXPECT_FALSE(IsCommitted(base));
    std::memset(base + unit, 0x5A, unit);
    ASSERT_TRUE(DecommitPages(base + unit, unit, &error));
    EXPECT_FALSE(IsCommitted(base + unit));
    ASSERT_TRUE(CommitPages(base + unit, unit, &error));
    EXPECT_EQ(base[unit], 0) << "decommitted contents are gone";

    // A part of a page widens to the whole page.
    ASSERT_TRUE(CommitPages(base + 3 * unit + 5, 1, &error));
    EXPECT_TRUE(IsCommitted(base + 3 * unit));

    EXPECT_TRUE(ReleaseAddressSpace(base, &error));
    EXPECT_FALSE(ReleaseAddressSpace(base, &error)) << "released once only";
    EXPECT_EQ(error, kErrorInvalidAddress);
}

TEST(VirtualMemoryTest, RefusedArguments)
{
    uint32_t error = 0;
    EXPECT_EQ(ReserveAddressSpace(0, &error), nullptr);
    EXPECT_EQ(error, kErrorInvalidParameter);
    EXPECT_FALSE(CommitPages(nullptr, 16, &error));
    EXPECT_FALSE(DecommitPages(nullptr, 16, &error));
    int local = 0;
    EXPECT_FALSE(ReleaseAddressSpace(&local, &error)) << "not a reservation";
}

TEST(VirtualMemoryTest, ReserveSizeSetting)
{
    SetReserveSize(0);
    const uint64_t byDefault = GetReserveSize();
    EXPECT_GE(byDefault, 1ull << 30);
    SetReserveSize(16ull << 30);
    EXPECT_EQ(GetReserveSize(), 16ull << 30);
    SetReserveSize(0);
    EXPECT_EQ(GetReserveSize(), byDefault);
}

TEST(VirtualMemoryTest, MemoryInfoParsingAndOverride)
{
    struct Case {
        const char* text;
        bool ok;
        uint64_t total, available;
    } cases[] = {
        {"MemTotal:       16384 kB\nMemFree: 1 kB\nMemAvailable:    2048 kB\n", true, 16384ull * 1024, 2048ull * 1024},
        {"MemTotal: 100 kB\n", false, 0, 0},
        {"", false, 0, 0},
        {"garbage\nMemAvailable: 5 kB\nMemTotal: 9 kB", true, 9 * 1024, 5 * 1024},
    };
    for (const Case& c : cases) {
        PhysicalMemoryStatus s;
        EXPECT_EQ(ParseMemoryInfo(c.text, &s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s.totalBytes, c.total);
            EXPECT_EQ(s.availableBytes, c.available);
        }
    }
    PhysicalMemoryStatus real;
    ASSERT_TRUE(GetPhysicalMemoryStatus(&real));
    EXPECT_GT(real.totalBytes, 0u);
    PhysicalMemoryStatus fixed{16ull << 30, 1ull << 30};
    SetPhysicalMemoryOverride(&fixed);
    PhysicalMemoryStatus read;
    ASSERT_TRUE(GetPhysicalMemoryStatus(&read));
    EXPECT_EQ(read.totalBytes, fixed.totalBytes);
    EXPECT_EQ(read.availableBytes, fixed.availableBytes);
    SetPhysicalMemoryOverride(nullptr);
}

#include "platform/jobs/CpuTopology.h"

#include <gtest/gtest.h>

#include "host/thread/HostThread.h"

namespace {

// A machine described by tables: which processors exist, their core type and core number.
struct FakeMachine {
    uint64_t processMask;
    uint32_t coreType[64];
    int32_t core[64];
};

uint64_t FakeMask(void* c) { return static_cast<FakeMachine*>(c)->processMask; }
void FakeMeasure(uint32_t i, LogicalProcessorEntry* e, void* c)
{
    e->coreType = static_cast<FakeMachine*>(c)->coreType[i];
    e->baseMhz = 3000;
}
void FakePlace(uint32_t i, int32_t* core, int32_t* package, void* c)
{
    *core = static_cast<FakeMachine*>(c)->core[i];
    *package = 0;
}

CpuTopology Fill(FakeMachine& m)
{
    CpuTopology t;
    FillCpuTopology(&t, CpuProbe{FakeMask, FakeMeasure, FakePlace, &m});
    return t;
}

}  // namespace

TEST(CpuTopologyTest, HybridProcessorCounts)
{
    // 8 performance cores with two threads each (processors 0-15), 8 efficiency cores (16-23).
    FakeMachine m{0xFFFFFF, {}, {}};
    for (uint32_t i = 0; i < 24; ++i) {
        m.coreType[i] = i < 16 ? 0x40 : 0x20;
        m.core[i] = i < 16 ? int32_t(i / 2) : int32_t(i - 8);
    }
    CpuTopology t = Fill(m);
    EXPECT_EQ(t.logicalProcessors, 24u);
    EXPECT_EQ(t.physicalCores, 16u);
    EXPECT_EQ(CountBits(t.MaskOf(0x40)), 16u);
    EXPECT_EQ(CountBits(t.MaskOf(0x20)), 8u);
    EXPECT_EQ(t.MaskOf(-1), 0xFFFFFFull);
}

TEST(CpuTopologyTest, NoCoreTypesAndWideGroups)
{
    FakeMachine m{0xFFFFFFFFFFFFull, {}, {}};  // 48 processors, no hybrid information
    for (uint32_t i = 0; i < 48; ++i)
        m.core[i] = int32_t(i);
    CpuTopology t = Fill(m);
    EXPECT_EQ(t.MaskOf(-1), 0xFFFFFFFFFFFFull) << "processors 32 to 47 have their own bits";
    EXPECT_EQ(t.MaskOf(0x40), 0u);
    EXPECT_EQ(t.MaskOf(0x20), 0u);
    EXPECT_EQ(t.MaskOf(0), 0xFFFFFFFFFFFFull);
    EXPECT_EQ(t.processors[40].affinityBit, 1ull << 40);
    for (int32_t key : {0, 16, 32, 48, 64})
        EXPECT_EQ(t.MaskOf(key) & ~t.MaskOf(-1), 0u) << "start keys exist and stay within the process";
}

TEST(CpuTopologyTest, ThisMachine)
{
    const uint64_t before = host::GetCurrentThreadAffinity();
    CpuTopology t;
    DetectCpuTopology(&t);
    EXPECT_EQ(host::GetCurrentThreadAffinity(), before) << "the thread is put back";
    EXPECT_EQ(t.MaskOf(-1), host::GetProcessAffinityMask());
    EXPECT_EQ(t.logicalProcessors, CountBits(t.MaskOf(-1)));
    EXPECT_GE(t.physicalCores, 1u);
    EXPECT_LE(t.physicalCores, t.logicalProcessors);
    EXPECT_EQ(t.MaskOf(0x40) & t.MaskOf(0x20), 0u);
    EXPECT_NE(t.vendor[0], '\0');
    EXPECT_TRUE(t.features & kCpuFeatureSse2);
    uint32_t cores = 0, logical = 0;
    EXPECT_TRUE(CountProcessorCores(&cores, &logical));
    EXPECT_GE(logical, t.logicalProcessors);
    EXPECT_GE(cores, 1u);
}

#include "platform/jobs/ProcessorSets.h"

#include <gtest/gtest.h>

#include "host/thread/HostThread.h"

namespace {

// Core types by processor number, from a table.
struct FakeCores {
    uint32_t types[64] = {};
};

uint32_t TypeFromTable(uint32_t processor, void* context) { return static_cast<FakeCores*>(context)->types[processor]; }

}  // namespace

TEST(ProcessorSetsTest, MasksFromCoreTypes)
{
    struct Case {
        const char* name;
        uint64_t processMask;
        uint64_t performanceCores, efficiencyCores;  // which processors report which core type
        ProcessorSetMasks expected;
    } cases[] = {
        {"8 performance + 8 efficiency", 0xFFFF, 0x00FF, 0xFF00, {0xFFFF, 0x00FF, 0xFF00}},
        {"no hybrid information", 0xFF, 0, 0, {0xFF, 0, 0}},
        {"48 processors keep bits 32 to 47", 0xFFFFFFFFFFFFull, 0, 0, {0xFFFFFFFFFFFFull, 0, 0}},
        {"16 performance threads + 8 efficiency", 0xFFFFFF, 0xFFFF, 0xFF0000, {0xFFFFFF, 0xFFFF, 0xFF0000}},
        {"process mask restricts", 0x0F0F, 0x00FF, 0xFF00, {0x0F0F, 0x000F, 0x0F00}},
        {"efficiency cores at 48-63", ~0ull, 0xFFFF, 0xFFFF000000000000ull,
         {~0ull, 0xFFFF, 0xFFFF000000000000ull}},
    };
    for (const Case& c : cases) {
        FakeCores cores;
        for (uint32_t i = 0; i < 64; ++i) {
            const uint64_t bit = uint64_t(1) << i;
            cores.types[i] = (c.performanceCores & bit)  ? kCoreTypePerformance
                             : (c.efficiencyCores & bit) ? kCoreTypeEfficiency
                                                         : 0;
        }
        ProcessorSetMasks m = BuildProcessorSets(c.processMask, TypeFromTable, &cores);
        EXPECT_EQ(m.all, c.expected.all) << c.name;
        EXPECT_EQ(m.performance, c.expected.performance) << c.name;
        EXPECT_EQ(m.efficiency, c.expected.efficiency) << c.name;
    }
}

TEST(ProcessorSetsTest, DetectionCoversTheProcessAndRestoresTheThread)
{
    const ProcessorSetMasks saved = GetProcessorSets();
    const uint64_t before = host::GetCurrentThreadAffinity();
    DetectProcessorSets();
    ProcessorSetMasks m = GetProcessorSets();
    EXPECT_EQ(m.all, host::GetProcessAffinityMask());
    EXPECT_EQ(m.performance & m.efficiency, 0u);
    EXPECT_EQ((m.performance | m.efficiency) & ~m.all, 0u);
    EXPECT_EQ(host::GetCurrentThreadAffinity(), before);
    EXPECT_EQ(GetProcessorSetMask(kProcessorSetAll), m.all);
    EXPECT_EQ(GetProcessorSetMask(7), 0u);
    EXPECT_GE(GetLogicalProcessorCount(), 1u);
    SetProcessorSets(saved);
}

TEST(ProcessorSetsTest, CurrentThreadAffinity)
{
    const ProcessorSetMasks saved = GetProcessorSets();
    const uint64_t process = host::GetProcessAffinityMask();
    SetProcessorSets({});
    EXPECT_EQ(SetCurrentThreadAffinity(~0ull), static_cast<Result>(host::GetCurrentThreadId()))
        << "nothing changes without processor sets";
    SetProcessorSets({process, 0, 0});
    const uint64_t lowest = process & (~process + 1);
    EXPECT_EQ(SetCurrentThreadAffinity(lowest), 1);
    EXPECT_EQ(host::GetCurrentThreadAffinity(), lowest);
    EXPECT_EQ(SetCurrentThreadAffinity(process), 1);
    SetProcessorSets(saved);
}

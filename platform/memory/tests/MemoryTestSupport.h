#pragma once
// Fixtures shared by the allocator tests: a malloc-backed allocator that serves as backing
// allocator and page source, and counts what is outstanding so leaks show.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/core/Clock.h"
#include "platform/memory/MallocAllocator.h"

// A clock the test moves by hand, in clock units.
class ManualClock {
public:
    ManualClock()
    {
        StopClock();
        s_now = 1000000;
        StartClockWithSource(std::make_unique<Source>());
    }
    ~ManualClock() { StopClock(); }
    void Advance(int64_t units) { s_now += units; }

private:
    struct Source : TimeSource {
        int64_t ReadCounter() override { return s_now.load(); }
        int64_t GetFrequency() override { return kClockUnitsPerSecond; }
    };
    static inline std::atomic<int64_t> s_now{0};
};

class AllocatorFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_backing.Initialize(nullptr, 0, nullptr, nullptr), kResultOk); }
    void TearDown() override
    {
        EXPECT_EQ(m_backing.GetOutstandingBytes(), 0u) << "everything taken from the backing allocator went back";
        m_backing.Terminate();
    }
    MallocAllocator m_backing;
};

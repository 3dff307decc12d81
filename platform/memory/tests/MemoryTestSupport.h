#pragma once
// Fixtures shared by the allocator tests: a malloc-backed allocator that serves as backing
// allocator and page source, and counts what is outstanding so leaks show.
#include <gtest/gtest.h>

#include "platform/memory/MallocAllocator.h"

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

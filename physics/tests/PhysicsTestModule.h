#pragma once
// Starts a physics module for a test's lifetime (its own C-heap allocator).
#include "physics/PhysicsModule.h"

#include <gtest/gtest.h>

class PhysicsTestModule {
public:
    PhysicsTestModule()
    {
        PhysicsModule::Stop();
        EXPECT_TRUE(PhysicsModule::Start());
    }
    ~PhysicsTestModule() { PhysicsModule::Stop(); }
    PhysicsTestModule(const PhysicsTestModule&) = delete;
    PhysicsTestModule& operator=(const PhysicsTestModule&) = delete;

    Allocator* Heap() const { return GetPhysicsHeap(PhysicsHeap::World); }
};

#pragma once
// Test base for physics tests that need both worlds made: a two-worker pool, the physics start-up
// and worlds of small capacities; torn down in the reverse order.
#include "host/thread/HostThread.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldSystem.h"
#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

class StartedPhysicsWorlds : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        system = PhysicsWorldSystem::Get();
        ASSERT_NE(system, nullptr);
        PhysicsWorldConfig config;
        config.bodyCapacity = 256;
        config.motionCapacity = 64;
        config.constraintCapacity = 16;
        ASSERT_TRUE(system->CreateWorlds(config));
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->DestroyWorlds();
        StopPhysics();
        pool.Stop();
    }

    JobWorkerPool pool;
    PhysicsWorldSystem* system = nullptr;
};

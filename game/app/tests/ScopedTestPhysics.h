#pragma once
// The physics world system for tests that run the world-system builder's initialise pass (the
// collision query manager makes the physics worlds there): a one-worker pool and the physics
// start-up, stopped again in reverse order when the object goes.
#include "host/thread/HostThread.h"
#include "physics/PhysicsStartup.h"
#include "platform/jobs/JobWorkerPool.h"

class ScopedTestPhysics {
public:
    ScopedTestPhysics()
    {
        m_started = m_pool.Start(host::kThreadPriorityNormal, 1, 0) && StartPhysics(&m_pool) == kResultOk;
    }
    ~ScopedTestPhysics()
    {
        StopPhysics();
        m_pool.Stop();
    }
    ScopedTestPhysics(const ScopedTestPhysics&) = delete;
    ScopedTestPhysics& operator=(const ScopedTestPhysics&) = delete;
    bool Started() const { return m_started; }

private:
    JobWorkerPool m_pool;
    bool m_started = false;
};

#pragma once
// The holder of the GPU device's background job pool: six workers at the lowest thread priority,
// on which screenshot and read-back files are written (and the streaming reads run). Singleton,
// created, started and stopped by the platform application.
#include "platform/core/PlatformSingleton.h"

#include <memory>

class JobWorkerPool;

class GpuWorkerHolder : public PlatformSingleton<GpuWorkerHolder> {
public:
    static constexpr unsigned kWorkers = 6;

    // Starts the pool; false when its workers cannot be started.
    bool Start();
    // Stops the pool (its queued jobs run first).
    void Stop();
    bool IsRunning() const { return m_running; }
    unsigned WorkerCount() const { return m_running ? kWorkers : 0; }
    // The pool while running; null otherwise.
    JobWorkerPool* Pool() const { return m_running ? m_pool.get() : nullptr; }

private:
    friend class PlatformSingleton<GpuWorkerHolder>;
    GpuWorkerHolder();
    ~GpuWorkerHolder();
    std::unique_ptr<JobWorkerPool> m_pool;
    bool m_running = false;
};

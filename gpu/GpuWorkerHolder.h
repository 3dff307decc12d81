#pragma once
// The holder of the GPU worker threads. Here it holds none: starting succeeds and there are no
// workers to set up. Singleton, created, started and stopped by the platform application.
#include "platform/core/PlatformSingleton.h"

class GpuWorkerHolder : public PlatformSingleton<GpuWorkerHolder> {
public:
    bool Start();
    void Stop();
    bool IsRunning() const { return m_running; }
    unsigned WorkerCount() const { return 0; }

private:
    friend class PlatformSingleton<GpuWorkerHolder>;
    GpuWorkerHolder() = default;
    bool m_running = false;
};

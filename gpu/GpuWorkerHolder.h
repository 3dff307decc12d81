#pragma once
// The holder of the GPU worker threads. Here it holds none: starting succeeds and there are no
// workers to set up. Singleton, created, started and stopped by the platform application.
class GpuWorkerHolder {
public:
    static GpuWorkerHolder* Get();
    // Creates the singleton; null when one exists or it cannot be allocated.
    static GpuWorkerHolder* Create();
    static void Destroy();

    bool Start();
    void Stop();
    bool IsRunning() const { return m_running; }
    unsigned WorkerCount() const { return 0; }

private:
    GpuWorkerHolder() = default;
    bool m_running = false;
};

#include "gpu/GpuWorkerHolder.h"

#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"

GpuWorkerHolder::GpuWorkerHolder() = default;

GpuWorkerHolder::~GpuWorkerHolder()
{
    Stop();
}

bool GpuWorkerHolder::Start()
{
    if (m_running)
        return true;
    m_pool = std::make_unique<JobWorkerPool>();
    if (!m_pool->Start(host::kThreadPriorityLowest, kWorkers, kWorkers)) {
        m_pool.reset();
        return false;
    }
    m_running = true;
    return true;
}

void GpuWorkerHolder::Stop()
{
    if (m_pool != nullptr)
        m_pool->Stop();
    m_pool.reset();
    m_running = false;
}

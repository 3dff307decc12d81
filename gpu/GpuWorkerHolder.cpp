#include "gpu/GpuWorkerHolder.h"

bool GpuWorkerHolder::Start()
{
    m_running = true;
    return true;
}

void GpuWorkerHolder::Stop()
{
    m_running = false;
}

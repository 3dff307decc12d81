#include "gpu/GpuWorkerHolder.h"

#include <new>

namespace {
GpuWorkerHolder* g_holder = nullptr;
}

GpuWorkerHolder* GpuWorkerHolder::Get()
{
    return g_holder;
}

GpuWorkerHolder* GpuWorkerHolder::Create()
{
    if (g_holder != nullptr)
        return nullptr;
    g_holder = new (std::nothrow) GpuWorkerHolder();
    return g_holder;
}

void GpuWorkerHolder::Destroy()
{
    delete g_holder;
    g_holder = nullptr;
}

bool GpuWorkerHolder::Start()
{
    m_running = true;
    return true;
}

void GpuWorkerHolder::Stop()
{
    m_running = false;
}

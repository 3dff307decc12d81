#include "online/OnlineServices.h"

#include <new>

namespace {
OnlineServices* g_services = nullptr;
Result g_nextStartResult = kResultOk;
}  // namespace

OnlineServices* OnlineServices::Get()
{
    return g_services;
}

OnlineServices* OnlineServices::Create()
{
    if (g_services != nullptr)
        return nullptr;
    g_services = new (std::nothrow) OnlineServices();
    return g_services;
}

void OnlineServices::Destroy()
{
    delete g_services;
    g_services = nullptr;
}

void OnlineServices::SetNextStartResult(Result result)
{
    g_nextStartResult = result;
}

Result OnlineServices::Start(int32_t)
{
    const Result result = g_nextStartResult;
    g_nextStartResult = kResultOk;
    m_started = result >= 0;
    return result;
}

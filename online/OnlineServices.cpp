#include "online/OnlineServices.h"

namespace {
Result g_nextServicesStartResult = kResultOk;
}

void OnlineServices::SetNextStartResult(Result result)
{
    g_nextServicesStartResult = result;
}

Result OnlineServices::Start(int32_t)
{
    const Result result = g_nextServicesStartResult;
    g_nextServicesStartResult = kResultOk;
    m_started = result >= 0;
    return result;
}

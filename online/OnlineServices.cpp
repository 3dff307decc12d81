#include "online/OnlineServices.h"

namespace {
Result g_nextStartResult = kResultOk;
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

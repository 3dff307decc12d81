#include "online/AchievementService.h"

namespace {
Result g_nextStartResult = kResultOk;
}

void AchievementService::SetNextStartResult(Result result)
{
    g_nextStartResult = result;
}

Result AchievementService::Start()
{
    const Result result = g_nextStartResult;
    g_nextStartResult = kResultOk;
    m_started = result >= 0;
    return result;
}

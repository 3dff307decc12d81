#include "online/AchievementService.h"

namespace {
Result g_nextAchievementStartResult = kResultOk;
}

void AchievementService::SetNextStartResult(Result result)
{
    g_nextAchievementStartResult = result;
}

Result AchievementService::Start()
{
    const Result result = g_nextAchievementStartResult;
    g_nextAchievementStartResult = kResultOk;
    m_started = result >= 0;
    return result;
}

#include "online/AchievementService.h"

#include <new>

namespace {
AchievementService* g_service = nullptr;
Result g_nextStartResult = kResultOk;
}  // namespace

AchievementService* AchievementService::Get()
{
    return g_service;
}

AchievementService* AchievementService::Create()
{
    if (g_service != nullptr)
        return nullptr;
    g_service = new (std::nothrow) AchievementService();
    return g_service;
}

void AchievementService::Destroy()
{
    delete g_service;
    g_service = nullptr;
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

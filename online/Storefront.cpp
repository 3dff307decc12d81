#include "online/Storefront.h"

#include <atomic>

namespace {
std::atomic<uint64_t> g_steamCallbackRuns{0};
}

void RunSteamCallbacks()
{
    g_steamCallbackRuns.fetch_add(1, std::memory_order_relaxed);
}

uint64_t SteamCallbackRuns()
{
    return g_steamCallbackRuns.load(std::memory_order_relaxed);
}

void ShutdownSteam()
{
}

bool IsSteamRunningOnSteamDeck()
{
    return false;
}

void TickEpicPlatform(EpicPlatformHandle)
{
}

void ShutdownEpicOnlineServices(EpicPlatformHandle, bool)
{
}

#include "online/Storefront.h"

#include <atomic>

namespace {
std::atomic<uint64_t> g_steamCallbackRuns{0};
std::atomic<bool> g_onSteamDeck{false};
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
    return g_onSteamDeck.load(std::memory_order_relaxed);
}

void SetSteamDeckAnswer(bool onSteamDeck)
{
    g_onSteamDeck.store(onSteamDeck, std::memory_order_relaxed);
}

void TickEpicPlatform(EpicPlatformHandle)
{
}

void ShutdownEpicOnlineServices(EpicPlatformHandle, bool)
{
}

#pragma once
// The storefront layers the platform drives: the per-frame callbacks of the two storefronts
// and their shutdown. No storefront is contacted here; the calls are counted so that the
// platform's pacing of them can be checked.
#include <cstdint>

void RunSteamCallbacks();
uint64_t SteamCallbackRuns();
void ShutdownSteam();
bool IsSteamRunningOnSteamDeck();
// Test setting: the answer of IsSteamRunningOnSteamDeck (false by default).
void SetSteamDeckAnswer(bool onSteamDeck);

// Handle of the Epic Online Services platform (null when it was not started).
using EpicPlatformHandle = void*;
void TickEpicPlatform(EpicPlatformHandle platform);
void ShutdownEpicOnlineServices(EpicPlatformHandle platform, bool initialised);

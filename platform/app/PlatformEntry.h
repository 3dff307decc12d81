#pragma once
// The whole life of the process on the main thread: working folder, start-up options, the
// platform application, the main loop of tick and bounded message pump, the stop and drain
// loop and the destruction. The game's entry point calls RunPlatformMain once and returns its
// result as the process exit code.
#include "platform/core/Result.h"

#include <cstdint>

class GameApplicationBase;
class PlatformApplication;
struct StartupOptions;

// Exit code: 0 for a normal quit with nothing recorded in the result log; otherwise the first
// recorded result; a negative quit-message code wins; when the start-up fails, the first result
// recorded on the main thread.
int32_t RunPlatformMain(int32_t argumentCount, char** arguments, GameApplicationBase* game);

// When "data" is not a folder of the working folder but is one beside the executable, the
// working folder becomes the executable's folder.
void SelectWorkingFolder();
// The same rule for a given executable folder (null: unknown, nothing changes).
void SelectWorkingFolderFor(const char* executableFolder);

// Starts the memory system and the clock, then the application; null on failure, with the
// first result recorded on the main thread in `startupResult` (0 when none).
PlatformApplication* CreatePlatformApplication(const StartupOptions& options, GameApplicationBase* game,
                                               Result* startupResult);
// Shuts the application down, deletes it, stops the clock and the memory system; returns the
// shutdown result and clears the pointer.
Result DestroyPlatformApplication(PlatformApplication*& application);

// The memory system and resource manager report here once they exist (seams of the entry).
// True while resource loads are in flight, wait for the main thread or wait for memory.
bool ResourceLoadsPending();

#include "platform/app/PlatformEntry.h"

#include "data/resource/ResourceManager.h"
#include "host/file/FileSystem.h"
#include "host/process/Process.h"
#include "host/window/WindowSystem.h"
#include "platform/app/GameApplicationBase.h"
#include "platform/app/MainWindowHolder.h"
#include "platform/app/PlatformApplication.h"
#include "platform/core/Clock.h"
#include "platform/core/ResultLog.h"
#include "platform/core/StartupOptions.h"
#include "platform/core/StringFormat.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"
#include "platform/memory/PageManager.h"

#include <new>

namespace {

constexpr int kMessagesPerPass = 10;

bool IsFolder(const char* path)
{
    const uint32_t attributes = host::GetPathAttributes(path);
    return attributes != host::kInvalidAttributes && (attributes & host::kAttributeDirectory) != 0;
}

// The page manager's side of the tick's memory step.
class PageManagerStatus final : public MemoryStatusSource {
public:
    bool IsBackgroundEnabled() override
    {
        PageManager* pages = GetPageManager();
        return pages != nullptr && pages->IsBackgroundEnabled();
    }
    void WakeBackground() override
    {
        if (PageManager* pages = GetPageManager())
            pages->WakeBackground();
    }
    void StopBackground() override
    {
        if (PageManager* pages = GetPageManager())
            pages->StopBackground();
    }
    bool IsLowMemoryMode() override
    {
        PageManager* pages = GetPageManager();
        return pages != nullptr && pages->IsLowMemoryMode();
    }
    uint64_t AvailableMemory() override { return GetAvailableMemory(); }
};
PageManagerStatus g_pageManagerStatus;

// The memory system and its manager: everything else allocates from them.
Result StartMemorySystem(const StartupOptions& options)
{
    if (InitializeMemorySystem(options.memoryLimit) < 0)
        return -1;
    const Result result = InitializeMemoryManager();
    if (result < 0) {
        ShutdownMemorySystem();
        return result;
    }
    return kResultOk;
}

void StopMemorySystem()
{
    if (MemoryManager* memory = GetMemoryManager()) {
        if (memory->Terminate() == 0)
            DestroyMemoryManager();
    }
    ShutdownMemorySystem();
}

// One pass of the message pump: at most ten messages or one second of clock time. False when
// the quit message arrived (its code is kept in the holder).
bool PumpMessages(MainWindowHolder& holder)
{
    const int64_t start = GetClockTime();
    host::Message message;
    for (int i = 0; i < kMessagesPerPass; ++i) {
        if (!host::PeekNextMessage(&message, false))
            return true;
        if (message.message == host::kMsgQuit) {
            holder.exitCode = static_cast<int32_t>(static_cast<uint32_t>(message.wParam));
            return false;
        }
        if (!host::PeekNextMessage(&message, true))
            return true;
        host::TranslateKeyMessage(message);
        host::DispatchWindowMessage(message);
        const int64_t now = GetClockTime();
        if (now > 0 && now - start >= kClockUnitsPerSecond)
            return true;
    }
    return true;
}

}  // namespace

bool ResourceLoadsPending()
{
    // Loads in flight, completions waiting for the main thread and loads waiting for memory.
    ResourceManager* resources = ResourceManager::Get();
    if (resources == nullptr)
        return false;
    resources->SetShuttingDown();
    return !resources->IsIdle();
}

void SelectWorkingFolder()
{
    char folder[256];
    SelectWorkingFolderFor(host::GetExecutableFolder(folder, sizeof(folder)) ? folder : nullptr);
}

void SelectWorkingFolderFor(const char* executableFolder)
{
    if (IsFolder("data") || executableFolder == nullptr)
        return;
    char dataFolder[300];
    const int32_t length = FormatString(dataFolder, sizeof(dataFolder), "%s/data", executableFolder);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(dataFolder))
        return;  // a formatting failure leaves the folder unchanged
    if (IsFolder(dataFolder))
        host::SetWorkingFolder(executableFolder);
}

PlatformApplication* CreatePlatformApplication(const StartupOptions& options, GameApplicationBase* game,
                                               Result* startupResult)
{
    if (startupResult != nullptr)
        *startupResult = kResultOk;
    if (StartMemorySystem(options) < 0)
        return nullptr;
    if (StartClock() < 0) {
        StopMemorySystem();
        return nullptr;
    }
    // Background trimming runs once the clock measures idleness.
    EnableMemoryBackground();

    if (game != nullptr)
        game->Prepare();

    // The application singleton lives in the first shared heap (alignment 64).
    void* storage = GetMemoryManager()->GetDefaultSharedAllocator()->GetRef()->Allocate(sizeof(PlatformApplication), 64,
                                                                                          nullptr);
    if (storage == nullptr) {
        StopClock();
        StopMemorySystem();
        return nullptr;
    }
    PlatformApplication* application = new (storage) PlatformApplication();
    application->game = game;
    application->SetMemoryStatusSource(&g_pageManagerStatus);
    const Result result = application->Initialize(options);
    if (result >= 0)
        return application;

    ReportResult("", nullptr, result, kLevelError);
    // Taken while the log still exists: the failed application's Shutdown destroys it.
    if (startupResult != nullptr)
        *startupResult = GetFirstRecordedResult();
    DestroyPlatformApplication(application);
    return nullptr;
}

Result DestroyPlatformApplication(PlatformApplication*& application)
{
    Result result = kResultOk;
    if (application != nullptr) {
        result = application->Shutdown();
        application->~PlatformApplication();
        FreeMemory(application, sizeof(PlatformApplication));
        application = nullptr;
    }
    StopClock();
    StopMemorySystem();
    return result;
}

int32_t RunPlatformMain(int32_t argumentCount, char** arguments, GameApplicationBase* game)
{
    SelectWorkingFolder();

    StartupOptions options;
    options.argumentCount = argumentCount;
    options.arguments = arguments;
    ParseCommandLine(options);

    // SIGINT and SIGTERM end the run as closing the window would.
    host::InstallQuitSignalHandlers();

    int32_t exitCode = 0;
    {
        MainWindowHolder holder;
        Result startupResult = kResultOk;
        PlatformApplication* application = CreatePlatformApplication(options, game, &startupResult);
        if (application == nullptr) {
            exitCode = startupResult;
        } else {
            // The modal-loop timer is created here once the window parts exist.
            for (;;) {
                if (!application->Tick())
                    break;
                // The cursor clip is refreshed here once the window parts exist.
                if (!PumpMessages(holder))
                    break;
            }

            application->Stop(0, 0, 0);
            for (;;) {
                application->Tick();
                bool busy = game != nullptr && game->IsBusy();
                if (ResourceLoadsPending())
                    busy = true;
                if (!busy)
                    break;
            }

            const Result shutdownResult = DestroyPlatformApplication(application);
            exitCode = holder.exitCode < 0 ? holder.exitCode : shutdownResult;
        }
    }

    host::ShutdownWindowing();
    host::RemoveQuitSignalHandlers();
    return exitCode;
}

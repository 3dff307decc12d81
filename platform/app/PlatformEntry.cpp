#include "platform/app/PlatformEntry.h"

#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "host/file/FileSystem.h"
#include "host/memory/VirtualMemory.h"
#include "host/process/Process.h"
#include "host/window/WindowSystem.h"
#include "platform/app/GameApplicationBase.h"
#include "platform/app/MainWindowHolder.h"
#include "platform/app/ModalLoopTimer.h"
#include "platform/app/PlatformApplication.h"
#include "platform/core/Clock.h"
#include "platform/core/ResultLog.h"
#include "platform/core/StartupOptions.h"
#include "platform/core/StderrResultLogHost.h"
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

// A start-up failure met while no result log exists: said on stderr, since nothing records it.
Result PrintStartupFailure(Result code, const char* message, const char* detail)
{
    PrintResultLine(nullptr, kLevelError, code, message, "CreatePlatformApplication", detail);
    return code;
}

// The memory system and its manager: everything else allocates from them.
Result StartMemorySystem(const StartupOptions& options)
{
    Result result = InitializeMemorySystem(options.memoryLimit);
    if (result < 0) {
        char detail[160];
        FormatString(detail, sizeof(detail),
                     "reserving %llu GiB of address space failed or fell short of 16 GiB (TORVALE_RESERVE_GIB, ulimit -v)",
                     static_cast<unsigned long long>(host::GetReserveSize() >> 30));
        return PrintStartupFailure(result, "the memory system could not start", detail);
    }
    result = InitializeMemoryManager();
    if (result < 0) {
        ShutdownMemorySystem();
        return PrintStartupFailure(result, "the memory manager could not start", "");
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
    Result ignored = kResultOk;
    Result& failure = startupResult != nullptr ? *startupResult : ignored;
    failure = kResultOk;
    // Every way out below that returns null leaves a failing code here: a start-up that did
    // not happen must never end the program with status 0.
    Result result = StartMemorySystem(options);
    if (result < 0) {
        failure = result;
        return nullptr;
    }
    if ((result = StartClock()) < 0) {
        StopMemorySystem();
        failure = PrintStartupFailure(result, "the clock could not start", "");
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
        failure = PrintStartupFailure(kResultSystemObjectExists, "the application object could not be allocated", "");
        return nullptr;
    }
    PlatformApplication* application = new (storage) PlatformApplication();
    application->game = game;
    application->SetMemoryStatusSource(&g_pageManagerStatus);
    result = application->Initialize(options);
    if (result >= 0)
        return application;

    // A start-up the player stopped (a quit while the packs mounted) is said, but is no error.
    const bool stoppedByQuit = result == kResultResourceCancelled && host::IsQuitSignalPending();
    ReportResult("", nullptr, result, stoppedByQuit ? kLevelInfo : kLevelError);
    // Taken while the log still exists: the failed application's Shutdown destroys it. With no
    // log (its own creation failed) or no failure recorded, the step's own code ends the run.
    if (GetResultLog() == nullptr)
        PrintStartupFailure(result, "the application could not start", "");
    const Result first = GetFirstRecordedResult();
    failure = Failed(first) ? first : result;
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
    if (!IsFolder("data")) {
        PrintResultLine(nullptr, kLevelWarning, ResultCode(0xA1000003u) /* system error: path not found */,
                        "no data folder in the working folder or beside the program", "RunPlatformMain",
                        "running without content");
    }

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
            // A quit asked for while the packs mounted stops the start-up on purpose: the player
            // closed the game, which is no failure.
            const bool quitDuringStartUp =
                startupResult == kResultResourceCancelled && host::IsQuitSignalPending();
            exitCode = quitDuringStartUp ? 0 : startupResult;
        } else {
            CreateModalLoopTimer(&holder);
            for (;;) {
                if (!application->Tick())
                    break;
                holder.UpdateCursorClip();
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

            StopModalLoopTimer();
            ModalLoopTimer::Destroy();
            const Result shutdownResult = DestroyPlatformApplication(application);
            exitCode = holder.exitCode < 0 ? holder.exitCode : shutdownResult;
        }
    }

    host::ShutdownWindowing();
    host::RemoveQuitSignalHandlers();
    return exitCode;
}

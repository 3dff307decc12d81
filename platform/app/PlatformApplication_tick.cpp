#include "platform/app/PlatformApplication.h"

#include "data/resource/ResourceManager.h"
#include "gpu/GpuDevice.h"
#include "online/AchievementService.h"
#include "online/OnlineServices.h"
#include "online/Storefront.h"
#include "platform/app/GameApplicationBase.h"
#include "platform/core/Clock.h"
#include "platform/core/MemorySavingMode.h"
#include "platform/input/InputSystem.h"
#include "platform/jobs/DeferredReleaseQueue.h"
#include "platform/jobs/JobWorkerPool.h"
#include "save/SaveManager.h"
#include "sound/SoundManager.h"

#include <mutex>

namespace {
// Storefront callbacks run at most once per tick, every 0.1 s of frame time.
constexpr int64_t kSteamCallbackInterval = 30000;
}  // namespace

int32_t NextMemorySavingMode(int32_t current, bool lowMemoryMode, uint64_t availableMemory)
{
    if (lowMemoryMode)
        return 1;
    // The gap between the two thresholds keeps the flag from flickering.
    if (current != 0)
        return availableMemory >= kMemorySavingOffFrom ? 0 : 1;
    return availableMemory < kMemorySavingOnBelow ? 1 : 0;
}

bool PlatformApplication::Tick()
{
    TickMemory();

    if (game != nullptr)
        game->PreUpdate();

    if (lowPriorityPool != nullptr)
        lowPriorityPool->WakeAll();

    if (frameTimer != nullptr)
        frameTimer->Update();
    ++frameCounter;

    TickStorefront();
    TickFileCache();

    if (overlayActive != lastOverlayState) {
        if (game != nullptr)
            game->OnOverlayChanged(0, overlayActive, 0);
        lastOverlayState = overlayActive;
    }

    if (InputSystem* input = InputSystem::Get()) {
        input->applicationMinimised = minimised;
        input->applicationActive = active;
        const double seconds =
            frameTimer != nullptr ? static_cast<double>(frameTimer->delta) * frameTimer->timeScale / 300000.0 : 0.0;
        input->Update(static_cast<float>(seconds));
        input->RunCallbacks();
    }

    if (game != nullptr)
        game->Update();

    GpuDevice* device = GpuDevice::Get();
    if (device != nullptr)
        device->BeginFrame();

    if (game != nullptr)
        game->RenderUpdate();

    for (FrameDelegate& sentinel : m_frameLists) {
        for (FrameDelegate* node = sentinel.m_next; node != nullptr && node != &sentinel;) {
            FrameDelegate* next = node->m_next;  // a node may remove itself
            if (node->IsBound())
                node->Invoke();
            node = next;
        }
    }

    if (device != nullptr)
        device->MidFrame();
    if (DeferredReleaseQueue* queue = DeferredReleaseQueue::Get())
        queue->Tick();
    if (device != nullptr)
        device->EndFrame();

    if (ResourceManager* resources = ResourceManager::Get())
        resources->Tick();

    if (SoundManager* sound = SoundManager::Get()) {
        if (sound->IsEngineRunning() && sound->IsEnabled())
            sound->Update();
    }
    OnlineServices* online = OnlineServices::Get();
    if (online != nullptr)
        online->Tick();
    TickAchievements();
    if (SaveManager* save = SaveManager::Get())
        save->Tick();

    TickActivation();
    ticked = true;
    return !quitRequested;
}

void PlatformApplication::TickMemory()
{
    if (m_memoryStatus == nullptr)
        return;
    if (m_memoryStatus->IsBackgroundEnabled())
        m_memoryStatus->WakeBackground();
    const bool lowMemoryMode = m_memoryStatus->IsLowMemoryMode();
    const int32_t current = IsMemorySavingMode() ? 1 : 0;
    // Available memory is read only when the answer depends on it.
    const uint64_t available = lowMemoryMode ? 0 : m_memoryStatus->AvailableMemory();
    const int32_t next = NextMemorySavingMode(current, lowMemoryMode, available);
    if (next != current)
        ExchangeMemorySavingMode(next);
}

void PlatformApplication::TickStorefront()
{
    if (steamInUse) {
        const int64_t delta = frameTimer != nullptr ? frameTimer->delta : 0;
        steamAccumulator += delta;
        if (steamAccumulator >= kSteamCallbackInterval) {
            RunSteamCallbacks();
            steamAccumulator -= kSteamCallbackInterval;
        }
    }
    if (epicPlatform != nullptr)
        TickEpicPlatform(epicPlatform);
}

void PlatformApplication::TickFileCache()
{
    if (m_storageCache == nullptr || !m_storageCache->IsPackedMode())
        return;
    m_storageCache->UpdateStatistics();
    const uint64_t available = m_storageCache->AvailableMemory();
    if (alwaysFileCacheClear) {
        m_storageCache->WakeStorageThread();
    } else if (fileCacheClear) {
        if (available >= kFileCacheClearOffFrom)
            fileCacheClear = false;
        m_storageCache->WakeStorageThread();
    } else if (available < kFileCacheClearOnBelow) {
        // The storage thread is first woken in the next tick.
        fileCacheClear = true;
    }
}

void PlatformApplication::TickAchievements()
{
    AchievementService* service = AchievementService::Get();
    if (service == nullptr || OnlineServices::Get() == nullptr)
        return;
    service->Tick();
    AchievementBackEnd& backEnd = service->BackEnd();
    if (!backEnd.active)
        return;
    std::lock_guard<host::CriticalSection> guard(service->Lock());
    if (backEnd.changeCounter != backEnd.lastPassedCounter) {
        backEnd.NotifyChange();
        backEnd.lastPassedCounter = backEnd.changeCounter;
    }
    backEnd.Update();
}

void PlatformApplication::TickActivation()
{
    const host::WindowHandle activeWindow = m_activeWindowQuery != nullptr ? m_activeWindowQuery() : host::kNoWindow;
    if (activeWindow != lastActiveWindow && registeredWindowCount != 0) {
        bool activeIsRegistered = false;
        for (uint32_t i = 0; i < registeredWindowCount; ++i) {
            if (registeredWindows[i] == activeWindow)
                activeIsRegistered = true;
            else
                NotifyActivation(registeredWindows[i], kDeactivated);
        }
        if (activeIsRegistered)
            NotifyActivation(activeWindow, kActivated);
    }
    lastActiveWindow = activeWindow;
}

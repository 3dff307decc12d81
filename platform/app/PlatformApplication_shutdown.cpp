#include "platform/app/PlatformApplication.h"

#include "host/video/VideoDecoder.h"

#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "data/resource/ResourceManager.h"
#include "data/storage/DirectStorageManager.h"
#include "data/storage/StorageCodec.h"
#include "data/storage/StorageSystem.h"
#include "gpu/GpuWorkerHolder.h"
#include "online/AchievementService.h"
#include "online/OnlineServices.h"
#include "online/OnlineValueFactory.h"
#include "online/Storefront.h"
#include "platform/app/ErrorBoxHost.h"
#include "platform/app/GameApplicationBase.h"
#include "platform/app/PadVibrationSoundPlayer.h"
#include "platform/app/PlatformObserver.h"
#include "platform/core/Language.h"
#include "platform/core/ResultLog.h"
#include "platform/core/TextTemplateEngine.h"
#include "platform/input/InputSystem.h"
#include "platform/jobs/DeferredReleaseQueue.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/scene/SceneNodePool.h"
#include "save/SaveManager.h"
#include "sound/SoundManager.h"

namespace {

void Announce(ShutdownStep step)
{
    if (PlatformObserver* observer = GetPlatformObserver())
        observer->OnShutdownStep(step);
}

}  // namespace

// Stops what exists, in the reverse order of the start-up. After a failed start-up only the
// services that were created are touched.
Result PlatformApplication::RunShutdownSteps()
{
    Announce(ShutdownStep::kPageManagerThread);
    if (m_memoryStatus != nullptr)
        m_memoryStatus->StopBackground();

    Announce(ShutdownStep::kGame);
    if (game != nullptr && initialised)
        game->Shutdown();

    Announce(ShutdownStep::kOnlineServices);
    if (AchievementService* achievements = AchievementService::Get()) {
        if (OnlineServices::Get() != nullptr)
            achievements->Stop();
        AchievementService::Destroy();
    }
    if (OnlineServices* services = OnlineServices::Get()) {
        services->Stop();
        OnlineServices::Destroy();
    }
    OnlineValueFactory::Destroy();

    Announce(ShutdownStep::kGameServices);
    TextTemplateEngine::Destroy();
    if (m_vibrationPlayer != nullptr) {
        if (InputSystem* input = InputSystem::Get())
            input->GetRumbleMixer().sink = nullptr;
        delete m_vibrationPlayer;
        m_vibrationPlayer = nullptr;
    }
    if (SoundManager* sound = SoundManager::Get()) {
        sound->Shutdown();
        SoundManager::Destroy();
    }
    InputSystem::Destroy();
    SaveManager::Destroy();

    Announce(ShutdownStep::kStorageThread);
    DestroyDirectStorageManager();
    if (StorageSystem* storage = StorageSystem::Get())
        storage->StopThread();
    Announce(ShutdownStep::kResourceManager);
    if (ResourceManager* resources = ResourceManager::Get()) {
        resources->Shutdown();
        ResourceManager::Destroy();
    }

    Announce(ShutdownStep::kGpuDevice);
    GpuDevice* device = GpuDevice::Get();
    if (device != nullptr)
        UnregisterWindow(device->GetWindowHandle());
    ReleaseGpuBuffers();
    if (device != nullptr)
        device->Shutdown();
    // Nodes and GPU objects released so far die before the pool's storage goes.
    if (DeferredReleaseQueue* queue = DeferredReleaseQueue::Get())
        queue->Flush();
    SceneNodePool::Destroy();
    if (device != nullptr) {
        device->ReleaseNativeDevice();
        GpuDevice::Destroy();
    }
    GpuDevice::SetFatalReport(nullptr);
    if (GpuWorkerHolder* workers = GpuWorkerHolder::Get()) {
        workers->Stop();
        GpuWorkerHolder::Destroy();
    }

    Announce(ShutdownStep::kStorageSystem);
    StorageSystem::Destroy();
    ReleaseStorageCodec();
    Announce(ShutdownStep::kVideoSupport);
    host::StopVideoSupport();
    Announce(ShutdownStep::kDeferredReleaseQueue);
    if (DeferredReleaseQueue* queue = DeferredReleaseQueue::Get()) {
        queue->Flush();
        DeferredReleaseQueue::Destroy();
    }
    Announce(ShutdownStep::kJobPools);
    for (JobWorkerPool** pool : {&generalPool, &lowPriorityPool}) {
        if (*pool != nullptr) {
            (*pool)->Stop();
            delete *pool;
            *pool = nullptr;
        }
    }

    Announce(ShutdownStep::kErrorBoxAndLocale);
    ErrorBoxHost::Destroy();
    LanguageSettings::Destroy();
    LocaleHolder::Destroy();

    Announce(ShutdownStep::kStorefront);
    if (epicPlatform != nullptr || epicInitialised) {
        ShutdownEpicOnlineServices(epicPlatform, epicInitialised);
        epicPlatform = nullptr;
        epicInitialised = false;
    }
    if (steamInUse) {
        ShutdownSteam();
        steamInUse = false;
    }

    Announce(ShutdownStep::kProcess);
    frameTimer.reset();

    Announce(ShutdownStep::kResultLog);
    Result result = 0;
    if (const ResultLog* log = GetResultLog())
        result = log->PickExitResult();
    DestroyResultLog();
    return result;
}

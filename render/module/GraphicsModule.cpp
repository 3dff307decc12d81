#include "render/module/GraphicsModule.h"

#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTableManager.h"
#include "game/jobs/GameJobSystem.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuCallbackList.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuWorkerHolder.h"
#include "gpu/RenderTargetSet.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/CharacterPhysicsScheduler.h"
#include "physics/PhysicsKit.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsResourceKinds.h"
#include "physics/PhysicsTaskRunner.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ik/IkRigLibrary.h"
#include "host/sync/CriticalSection.h"
#include "platform/app/PlatformApplication.h"
#include "render/Renderer.h"
#include "render/core/RenderJobPools.h"
#include "render/core/RenderTaskDispatcher.h"

#include <new>

namespace {
GraphicsModuleFaults g_faults;

// The device's resize listener: the module is the user data, the window the first argument.
void SwapChainChanged(void* module, void*, void* window, void*, void*)
{
    static_cast<GraphicsModule*>(module)->OnSwapChainChanged(*static_cast<GameWindow**>(window));
}

// Reports a failure of the start-up once and returns it.
Result Fail(Result code)
{
    return ReportResult("", nullptr, code, kLevelError);
}
}  // namespace

Resource* CreateTextResource(void*, void*)
{
    auto* resource = new (std::nothrow) Resource();
    if (resource)
        resource->SetFlags(Resource::kFlagLocalised);
    return resource;
}

void GraphicsModule::SetFaults(const GraphicsModuleFaults& faults)
{
    g_faults = faults;
}

GraphicsModule::GraphicsModule(GameApplicationBase* inner) : m_inner(inner)
{
    if (inner != nullptr) {
        instanceHandle = inner->instanceHandle;
        previousInstanceHandle = inner->previousInstanceHandle;
        commandLine = inner->commandLine;
        showCommand = inner->showCommand;
        splashBitmapId = inner->splashBitmapId;
    }
}

GraphicsModule::~GraphicsModule() = default;

Result GraphicsModule::Initialize()
{
    // The pools the renderer runs on: the platform's (a test may have set its own).
    if (PlatformApplication* platform = GetPlatformApplication()) {
        GpuWorkerHolder* holder = GpuWorkerHolder::Get();
        RenderJobPools::Set(platform->generalPool, holder != nullptr ? holder->Pool() : nullptr);
    }
    Result result = StartPhysicsServices();
    if (result < 0)
        return result;
    result = CreateBackBufferTarget();
    if (result < 0)
        return result;
    result = CreateRenderer();
    if (result < 0)
        return result;
    if (DataTableManager::Get() != nullptr || g_faults.dataTables || DataTableManager::Create() == nullptr)
        return Fail(kResultGraphicsOutOfMemory);
    // A kind registered already (a second start-up) is reported there and stops nothing.
    if (ResourceManager* resources = ResourceManager::Get())
        resources->RegisterKind(ResourceFactory::Make(&CreateTextResource), "pzd");
    const Result game = m_inner != nullptr ? m_inner->Initialize() : kResultOk;
    m_hooks.clear();
    return game;
}

Result GraphicsModule::StartPhysicsServices()
{
    // 1. The physics module and the kit.
    if (PhysicsModule::Get() != nullptr || g_faults.physicsModule || !PhysicsModule::Start())
        return Fail(kResultPhysicsModuleNotStarted);
    if (g_faults.physicsKit || !PhysicsKit::Initialize(PhysicsModule::Get()))
        return Fail(kResultPhysicsModuleNotStarted);
    // 2. The GPU device's worker pool serves the physics work for the whole run.
    if (GpuWorkerHolder* holder = GpuWorkerHolder::Get())
        PhysicsModule::Get()->LendJobPool(holder->Pool());
    // 3. The character physics manager with its scheduler and the IK rig library.
    if (g_faults.characterManager || !CharacterPhysicsManager::Create())
        return Fail(kResultCharacterPhysicsNotStarted);
    if (g_faults.characterScheduler || g_characterPhysicsScheduler == nullptr)
        return Fail(kResultCharacterPhysicsNotStarted);
    RegisterPhysicsResourceKinds(ResourceManager::Get());
    // 4. The physics world system and its query scheduler (the step's task runner). The step
    // takes the game pool when it exists (otherwise at its first step).
    if (GetPhysicsHeap(PhysicsHeap::WorldSystem) == nullptr || PhysicsWorldSystem::Get() != nullptr ||
        g_faults.worldSystem)
        return Fail(kResultPhysicsWorldNotStarted);
    PhysicsWorldSystem* system = PhysicsWorldSystem::Create();
    m_physicsWorldMade = system != nullptr;
    if (system == nullptr || !system->InitializeSystem())
        return Fail(kResultPhysicsWorldNotStarted);
    JobWorkerPool* stepPool = g_gameJobSystem != nullptr ? g_gameJobSystem->GamePool() : nullptr;
    if (g_faults.queryScheduler || !PhysicsTaskRunner::Create(GetPhysicsHeap(PhysicsHeap::WorldSystem), stepPool))
        return Fail(kResultPhysicsWorldNotStarted);
    // Registers "pcb" with the resource manager.
    system->Initialize();
    return kResultOk;
}

Result GraphicsModule::CreateBackBufferTarget()
{
    GpuDevice* device = GpuDevice::Get();
    GameWindow* window = device != nullptr ? device->GetMainWindow() : nullptr;
    GpuView* view = window != nullptr ? window->SceneView(0) : nullptr;
    // Without a window there is nothing to target (tools and tests without a device).
    if (view == nullptr && !g_faults.backBufferTarget)
        return kResultOk;
    // One viewport over the whole back buffer, rewritten when the swap chain changes size.
    RenderTargetSetDesc desc;
    desc.viewportCount = 1;
    desc.colorCount = 1;
    m_backBufferTarget = g_faults.backBufferTarget ? nullptr : CreateRenderTargetSet(nullptr, &view, nullptr, desc);
    if (m_backBufferTarget == nullptr)
        return Fail(kResultGraphicsOutOfMemory);
    host::CriticalSectionScope scope(device->CriticalSection());
    m_resizeListener = device->ResizeListeners().AddResize(&SwapChainChanged, this);
    return kResultOk;
}

void GraphicsModule::OnSwapChainChanged(GameWindow* source)
{
    if (m_backBufferTarget == nullptr || source == nullptr || m_backBufferTarget->GetColorView() != source->SceneView(0))
        return;
    // The window keeps its view objects through a resize; only the set's viewport is stale.
    m_backBufferTarget->SetViewports(nullptr, 1, 1);
}

Result GraphicsModule::CreateRenderer()
{
    if (Renderer::Get() != nullptr || g_faults.rendererAllocation)
        return Fail(kResultGraphicsOutOfMemory);
    Renderer* renderer = Renderer::Create();
    if (renderer == nullptr)
        return Fail(kResultGraphicsOutOfMemory);
    RendererSettings settings = Renderer::DefaultSettings();
    if (m_inner != nullptr)
        m_inner->ConfigureRenderer(settings);
    if (g_faults.rendererInitialize || !renderer->Initialize(settings))
        return Fail(kResultRendererNotStarted);
    return kResultOk;
}

void GraphicsModule::Shutdown()
{
    if (m_inner != nullptr)
        m_inner->Shutdown();
    // Every table gives its resource back while the resource manager still runs.
    delete DataTableManager::Get();
    if (Renderer* renderer = Renderer::Get()) {
        renderer->Shutdown();
        Renderer::Destroy();
    }
    if (m_resizeListener != nullptr) {
        if (GpuDevice* device = GpuDevice::Get()) {
            host::CriticalSectionScope scope(device->CriticalSection());
            device->ResizeListeners().Remove(static_cast<GpuCallbackList::Node*>(m_resizeListener));
        }
        m_resizeListener = nullptr;
    }
    if (m_backBufferTarget != nullptr) {
        m_backBufferTarget->Release();
        m_backBufferTarget = nullptr;
    }
    StopPhysicsServices();
    m_hooks.clear();
    m_hooks.shrink_to_fit();
}

void GraphicsModule::StopPhysicsServices()
{
    if (PhysicsModule::Get() == nullptr)
        return;
    if (IkRigLibrary::IsRunning())
        IkRigLibrary::ShutDown();
    CharacterPhysicsManager::Destroy();
    PhysicsTaskRunner::Shutdown();
    if (m_physicsWorldMade) {
        PhysicsWorldSystem::DestroyInstance();
        m_physicsWorldMade = false;
    }
    PhysicsModule::Get()->LendJobPool(nullptr);
    PhysicsKit::Shutdown();
    PhysicsModule::Stop();
}

Result GraphicsModule::Prepare()
{
    return m_inner != nullptr ? m_inner->Prepare() : kResultOk;
}

void GraphicsModule::ReadStartupConfig(GpuDeviceDesc& description)
{
    if (m_inner != nullptr)
        m_inner->ReadStartupConfig(description);
}

void GraphicsModule::ConfigureSceneNodePool(SceneNodePoolParameters& parameters)
{
    if (m_inner != nullptr)
        m_inner->ConfigureSceneNodePool(parameters);
}

void GraphicsModule::Update()
{
    if (m_inner != nullptr)
        m_inner->Update();
}

void GraphicsModule::RenderUpdate()
{
    if (m_inner != nullptr)
        m_inner->RenderUpdate();
    Renderer* renderer = Renderer::Get();
    if (renderer == nullptr)
        return;
    if (RenderTaskDispatcher* dispatcher = renderer->GetTaskDispatcher())
        dispatcher->Reset();
    renderer->BeginFrame();
    renderer->Update();
    (void)RunFrameHooks(kFrameHookBudget);
    renderer->RunVisibility();
    renderer->EndFrame();
}

void GraphicsModule::Stop(uint64_t a, uint64_t b, uint64_t c)
{
    if (m_inner != nullptr)
        m_inner->Stop(a, b, c);
}

bool GraphicsModule::IsBusy()
{
    return m_inner != nullptr && m_inner->IsBusy();
}

void GraphicsModule::OnOverlayChanged(uint64_t minimised, bool inactive, uint64_t activityText)
{
    if (m_inner != nullptr)
        m_inner->OnOverlayChanged(minimised, inactive, activityText);
}

void GraphicsModule::WriteCrashReport(CrashRecord* record)
{
    if (m_inner != nullptr)
        m_inner->WriteCrashReport(record);
}

bool GraphicsModule::RunFrameHooks(float budgetMilliseconds)
{
    bool all = true;
    for (FrameHook* hook : m_hooks)
        all = hook->Run(budgetMilliseconds) && all;
    return all;
}

bool GraphicsModule::AddFrameHook(FrameHook* hook)
{
    m_hooks.push_back(hook);
    return true;
}

void GraphicsModule::ClearFrameHooks()
{
    m_hooks.clear();
}

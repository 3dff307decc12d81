// The renderer's start-up and shutdown: the pass slot table, Initialize with the graphics
// resource kinds, CreatePasses, the job groups and Shutdown.
#include "render/Renderer.h"

#include "data/resource/ResourceManager.h"
#include "gpu/GpuCallbackList.h"
#include "gpu/GpuDevice.h"
#include "host/sync/CriticalSection.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/jobs/ProcessorSets.h"
#include "render/ModelResource.h"
#include "render/RenderScene.h"
#include "render/TerrainResource.h"
#include "render/commands/EffectFileResource.h"
#include "render/core/RenderJobPools.h"
#include "render/core/RenderMemory.h"
#include "render/core/RenderSettings.h"
#include "render/core/RenderTaskDispatcher.h"
#include "render/environment/AerosolPass.h"
#include "render/environment/BurnPass.h"
#include "render/environment/DynamicWavePass.h"
#include "render/environment/FrequentUtilPass.h"
#include "render/environment/LakePass.h"
#include "render/environment/NightSkyPass.h"
#include "render/environment/RiverPass.h"
#include "render/environment/SeaPass.h"
#include "render/environment/ShipWavePass.h"
#include "render/environment/TerrainPass.h"
#include "render/environment/WaterOcclusionCullingPass.h"
#include "render/environment/WaterReflectionPass.h"
#include "render/environment/WaterSurfacePass.h"
#include "render/environment/WaterWavePass.h"
#include "render/environment/WaterWetnessPass.h"
#include "render/geometry/CompositePass.h"
#include "render/geometry/GlobalIlluminationPass.h"
#include "render/geometry/LightingPass.h"
#include "render/geometry/ModelRenderer.h"
#include "render/geometry/ReflectionProbePass.h"
#include "render/geometry/ShadowUtilityPass.h"
#include "render/geometry/SplineRopePass.h"
#include "render/geometry/SubsurfaceScatteringPass.h"
#include "render/geometry/VoxelPass.h"
#include "render/post/AuxiliaryPass.h"
#include "render/post/DeferredDecalPass.h"
#include "render/post/OcclusionCullingPass.h"
#include "render/post/PostProcessManager.h"
#include "render/post/RainPass.h"
#include "render/post/ScreenCompositePass.h"
#include "render/post/SdfFontPass.h"
#include "render/post/SkinCachePass.h"
#include "render/post/VariationLutPass.h"
#include "render/post/VideoPass.h"
#include "render/resources/AtmosphereResource.h"
#include "render/resources/FontResource.h"
#include "render/resources/GidResource.h"
#include "render/resources/GsetResource.h"
#include "render/resources/GwbResource.h"
#include "render/resources/KerResource.h"
#include "render/resources/MaterialResource.h"
#include "render/resources/PanbResource.h"
#include "render/resources/SplineRopeResource.h"
#include "render/resources/TextureResource.h"
#include "render/resources/VegetationResource.h"
#include "render/resources/VfxFileResource.h"
#include "render/vegetation/TreeOcclusionCullingPass.h"
#include "render/vegetation/VegetationInstancePass.h"
#include "render/vegetation/VegetationOcclusion.h"
#include "render/vegetation/VegetationPass.h"
#include "vfx/runtime/VfxSystem.h"

#include <new>

namespace {

// A pass class with its own parameterless initialisation.
template <class T>
RenderPass* CreatePass()
{
    return new (std::nothrow) T();
}

template <class T>
bool InitializePass(Renderer&, RenderPass* pass)
{
    return static_cast<T*>(pass)->Initialize();
}

template <class T>
constexpr Renderer::PassFactory Slot()
{
    return {&CreatePass<T>, &InitializePass<T>};
}

// The occlusion culling pass reads the settings record's second occlusion word through a pointer.
bool InitializeOcclusionCulling(Renderer& renderer, RenderPass* pass)
{
    static const uint32_t* words = nullptr;
    words = &renderer.GetStartupSettings().occlusionWords[1];
    return static_cast<OcclusionCullingPass*>(pass)->Initialize(&words);
}

bool InitializeTaskDispatcher(Renderer& renderer, RenderPass* pass)
{
    return static_cast<RenderTaskDispatcher*>(pass)->Initialize(renderer.GetParticlePool(), RenderJobPools::General(),
                                                                &renderer.GetGroupEvent(Renderer::kViewPrepareGroup));
}

bool InitializeBaseOnly(Renderer&, RenderPass* pass)
{
    return pass->InitBase();
}

constexpr Renderer::PassFactory kDefaultPasses[Renderer::kPassCount] = {
    Slot<ModelRenderer>(),
    Slot<SplineRopePass>(),
    Slot<RainPass>(),
    Slot<TerrainPass>(),
    Slot<SeaPass>(),
    Slot<LakePass>(),
    Slot<RiverPass>(),
    Slot<WaterWavePass>(),
    Slot<WaterWetnessPass>(),
    Slot<PostProcessManager>(),
    Slot<ReflectionProbePass>(),
    {&CreatePass<RenderTaskDispatcher>, &InitializeTaskDispatcher},
    Slot<WaterSurfacePass>(),
    Slot<WaterReflectionPass>(),
    Slot<WaterOcclusionCullingPass>(),
    Slot<ShipWavePass>(),
    Slot<DynamicWavePass>(),
    Slot<TreeOcclusionCullingPass>(),
    Slot<VegetationPass>(),
    Slot<VegetationInstancePass>(),
    Slot<BurnPass>(),
    Slot<DeferredDecalPass>(),
    Slot<LightingPass>(),
    Slot<SubsurfaceScatteringPass>(),
    Slot<CompositePass>(),
    Slot<FrequentUtilPass>(),
    Slot<ScreenCompositePass>(),
    Slot<SdfFontPass>(),
    {&CreatePass<OcclusionCullingPass>, &InitializeOcclusionCulling},
    Slot<ShadowUtilityPass>(),
    Slot<GlobalIlluminationPass>(),
    Slot<VoxelPass>(),
    Slot<NightSkyPass>(),
    Slot<VideoPass>(),
    Slot<AerosolPass>(),
    {&CreatePass<AuxiliaryPass>, &InitializeBaseOnly},
    Slot<VariationLutPass>(),
    Slot<SkinCachePass>(),
};

Renderer::PassFactory g_passFactories[Renderer::kPassCount] = {};

constexpr uint8_t kCreationOrder[Renderer::kPassCount] = {0,  10, 11, 3,  4,  5,  6,  7,  8,  12, 13, 14, 15,
                                                           16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 1,  28,
                                                           2,  30, 21, 31, 29, 32, 33, 34, 9,  35, 36, 37};
constexpr uint8_t kInitializationOrder[Renderer::kPassCount] = {28, 0,  10, 3,  4,  5,  6,  7,  8,  12, 13, 14, 15,
                                                                16, 17, 18, 19, 20, 22, 23, 24, 27, 25, 26, 11, 1,
                                                                2,  30, 21, 31, 29, 9,  32, 33, 34, 35, 36, 37};

// The graphics resource kinds in their registration order (the first one comes from the settings).
struct GraphicsResourceKind {
    const char* extension;
    ResourceFactory::Target factory;
};
constexpr GraphicsResourceKind kResourceKinds[] = {
    {"mdl", &ModelResource::Create},          {"tec", &EffectFileResource::Create},
    {"tex", &TextureResource::Create},        {"vfxb", &VfxFileResource::Create},
    {"panb", &PanbResource::Create},          {"tera", &TerrainResource::Create},
    {"mtl", &MaterialResource::Create},       {"spd8", &VegetationResource::Create},
    {"gset", &GsetResource::Create},          {"shb", &EffectFileResource::Create},
    {"gid", &GidResource::Create},            {"gtex", &TextureResource::Create},
    {"srope", &SplineRopeResource::Create},   {"fnt", &FontResource::Create},
    {"ker", &KerResource::Create},            {"atms", &AtmosphereResource::Create},
    {"gwb", &GwbResource::Create},
};
static_assert(sizeof(kResourceKinds) / sizeof(kResourceKinds[0]) == 17);

// The particle pool's runtime buckets: (capacity, render class).
constexpr RuntimeBucketDesc kParticleBuckets[6] = {{32, 4}, {32, 5}, {512, 0}, {128, 1}, {32, 2}, {16, 3}};

void* AllocateParticleMemory(uint64_t size, uint64_t alignment)
{
    return RenderMemory::Allocate(size, alignment);
}

constexpr float kTaskSharedValue = 200.0f;
constexpr uint32_t kRecordTableEntries = 64;

}  // namespace

void Renderer::SetPassFactory(uint32_t slot, const PassFactory& factory)
{
    if (slot < kPassCount)
        g_passFactories[slot] = factory;
}

void Renderer::ResetPassFactories()
{
    for (PassFactory& factory : g_passFactories)
        factory = PassFactory{};
}

Renderer::PassFactory Renderer::DefaultPassFactory(uint32_t slot)
{
    return slot < kPassCount ? kDefaultPasses[slot] : PassFactory{};
}

RenderTaskDispatcher* Renderer::GetTaskDispatcher() const
{
    return m_defaultPass[kTaskDispatcherSlot] ? static_cast<RenderTaskDispatcher*>(m_passes[kTaskDispatcherSlot]) : nullptr;
}

GpuParticlePool* Renderer::GetParticlePool() const
{
    return m_particlePool;
}

RendererSettings Renderer::DefaultSettings()
{
    RendererSettings settings;
    JobWorkerPool* general = RenderJobPools::General();
    settings.workerCount = general != nullptr ? general->GetWorkerCount() : 1;
    settings.modelFactory = ResourceFactory::Make(&ModelResource::Create);
    return settings;
}

bool Renderer::Initialize(const RendererSettings& settings)
{
    m_startupSettings = settings;
    JobWorkerPool* general = RenderJobPools::General();
    const uint32_t workers = general != nullptr && general->GetWorkerCount() != 0 ? general->GetWorkerCount() : 1;

    // 1. The renderer's own pool: as many workers as the general pool, lowest priority.
    m_workerPool = new (std::nothrow) JobWorkerPool();
    if (m_workerPool == nullptr || !m_workerPool->Start(host::kThreadPriorityLowest, workers, 0)) {
        delete m_workerPool;
        m_workerPool = nullptr;
        return false;
    }
    m_workerPool->SetAffinity(kProcessorSetAll);

    // 2, 3. The vegetation occlusion object and the render settings (the device's current mode).
    m_vegetationOcclusion = new (std::nothrow) VegetationOcclusion();
    m_settings = new (std::nothrow) RenderSettings(nullptr, &m_sceneInterface);
    if (m_vegetationOcclusion == nullptr || m_settings == nullptr) {
        Shutdown();
        return false;
    }

    // 4. Registrations with the GPU device.
    RegisterDeviceCallbacks();

    // 5. The graphics resource kinds.
    RegisterResourceKinds(settings);

    // 6. The particle pool (a failure leaves it null and start-up goes on).
    VfxSystemDesc particles;
    particles.allocate = &AllocateParticleMemory;
    particles.free = &RenderMemory::Free;
    particles.buckets = kParticleBuckets;
    particles.bucketCount = 6;
    particles.workerSlots = workers + 1;
    if (VfxSystem::Create(&m_particlePool, particles) != VfxSystem::kCreated)
        m_particlePool = nullptr;

    // 7. The global wave presets.
    if (!m_wavePresets.CreateGlobalTable())
        return false;

    // 8. The passes; the render settings tell the post-process pass the mode they ask for.
    CreatePasses();
    if (m_defaultPass[kPostProcessSlot] && m_passes[kPostProcessSlot] != nullptr)
        m_settings->BindRequestedMode(static_cast<PostProcessManager*>(m_passes[kPostProcessSlot])->RequestedModeByte());

    // 9 to 22. The members.
    if (!InitializeMembers(settings)) {
        Shutdown();
        return false;
    }

    // 23. The passes' own initialisation, in their order; the first failure fails start-up.
    if (!InitializePasses()) {
        Shutdown();
        return false;
    }

    // 24, 25. The job groups.
    if (!CreateJobGroups(workers))
        return false;

    // 26, 27.
    m_settings->SetAntiAliasingMode(0);
    if (RenderTaskDispatcher* dispatcher = GetTaskDispatcher())
        dispatcher->SetSharedValue(kTaskSharedValue);
    return true;
}

void Renderer::RegisterResourceKinds(const RendererSettings& settings)
{
    ResourceManager* resources = ResourceManager::Get();
    if (resources == nullptr)
        return;
    for (const GraphicsResourceKind& kind : kResourceKinds) {
        ResourceFactory factory = ResourceFactory::Make(kind.factory);
        if (kind.factory == &ModelResource::Create && !settings.modelFactory.IsEmpty())
            factory = settings.modelFactory;
        // A kind registered already is reported by the resource manager and stops nothing.
        (void)resources->RegisterKind(factory, kind.extension);
    }
}

void Renderer::CreatePasses()
{
    for (uint8_t slot : kCreationOrder) {
        const PassFactory factory = g_passFactories[slot].create != nullptr ? g_passFactories[slot] : kDefaultPasses[slot];
        m_defaultPass[slot] = factory.create == kDefaultPasses[slot].create;
        m_passes[slot] = factory.create();
    }
    for (RenderPass* pass : m_passes)
        if (pass != nullptr)
            pass->SetInitContext(&m_initContext);
    m_passesCreated = true;
}

namespace {
// The device's swap-chain and device events: the vegetation's cached per-world views go stale.
void ResetVegetationViews(void* renderer, void*, void*, void*, void*)
{
    static_cast<Renderer*>(renderer)->GetVegetation().ResetWorldViews();
}
}  // namespace

void Renderer::RegisterDeviceCallbacks()
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr || m_deviceEventListener != nullptr)
        return;
    // First in the list: the views are dropped before any other listener draws with them.
    host::CriticalSectionScope scope(device->CriticalSection());
    m_deviceEventListener = device->ResizeListeners().AddResizeFront(&ResetVegetationViews, this);
}

void Renderer::UnregisterDeviceCallbacks()
{
    if (m_deviceEventListener == nullptr)
        return;
    if (GpuDevice* device = GpuDevice::Get()) {
        host::CriticalSectionScope scope(device->CriticalSection());
        device->ResizeListeners().Remove(static_cast<GpuCallbackList::Node*>(m_deviceEventListener));
    }
    m_deviceEventListener = nullptr;
}

bool Renderer::InitializeMembers(const RendererSettings& settings)
{
    if (!m_noise.Initialize(RenderJobPools::Background()) || !m_sceneBindings.Initialize() || !m_utilityState.Initialize())
        return false;
    m_renderScene = new (std::nothrow) RenderScene();
    if (m_renderScene == nullptr)
        return false;
    if (!m_sceneInterface.Initialize(m_particlePool) || !m_weather.Initialize() || !m_atlas.Initialize())
        return false;
    if (!m_shadows.Initialize(settings)) {
        m_shadows.Shutdown();
        return false;
    }
    m_watchList.SetUtilityState(&m_utilityState);
    if (!m_environment.Initialize() || !m_vegetation.Initialize())
        return false;
    m_frameMemory.BindResetJob();
    for (uint32_t world = 0; world < kWorlds; ++world) {
        m_wavePresets.SetWorldIndex(world, static_cast<uint8_t>(world));
        m_waveRecordWorlds[world] = static_cast<uint8_t>(world);
    }
    if (!m_terrain.Initialize() || !m_water.Initialize())
        return false;
    for (uint32_t step = 0; step < 3; ++step) {
        if (!m_gi.InitializeStep(step)) {
            m_gi.Shutdown();
            return false;
        }
    }
    if (!m_gi.InitializeVolumes()) {
        m_gi.Shutdown();
        return false;
    }
    if (!m_streaming.Initialize(settings.streamingBudgets) || !m_records.AllocateBlock())
        return false;
    GpuDevice* device = GpuDevice::Get();
    const auto bufferId = [device](const char* name) -> uint16_t {
        return device != nullptr ? device->GetShaderNameTable(ShaderNameKind::kTexture).GetId(name) : 0xFFFF;
    };
    const uint16_t hairId =
        device != nullptr ? device->GetShaderNameTable(ShaderNameKind::kConstantBuffer).GetId("cHairMovementParam") : 0xFFFF;
    if (!m_modelParams.Reserve(bufferId("rModelParamBuffer"), kRecordTableEntries)) {
        m_modelParams.Release();
        return false;
    }
    if (!m_windParams.Reserve(bufferId("rWindParamBuffer"), hairId, kRecordTableEntries)) {
        m_windParams.Release();
        return false;
    }
    m_meshInfo.MarkInUse(bufferId("rMeshInfo"));
    return m_constantTextures.Initialize();
}

bool Renderer::InitializePasses()
{
    for (uint8_t slot : kInitializationOrder) {
        RenderPass* pass = m_passes[slot];
        if (pass == nullptr)
            return false;
        const PassFactory factory = g_passFactories[slot].initialize != nullptr ? g_passFactories[slot] : kDefaultPasses[slot];
        if (!factory.initialize(*this, pass))
            return false;
    }
    return true;
}

bool Renderer::CreateJobGroups(uint32_t workers)
{
    const uint32_t counts[kGroupCount] = {workers, workers + 1, workers + 1, workers + 1, workers, workers, workers, workers};
    for (uint32_t group = 0; group < kGroupCount; ++group) {
        const bool argument = group == kViewPrepareGroup || group == kViewRecordGroup;
        if (argument)
            m_argumentJobs[group].reset(new (std::nothrow) ArgumentJob[counts[group]]);
        else
            m_scopedJobs[group].reset(new (std::nothrow) ScopedJob[counts[group]]);
        if (!m_argumentJobs[group] && !m_scopedJobs[group])
            return false;
        m_groupJobCounts[group] = counts[group];
        for (uint32_t j = 0; j < counts[group]; ++j) {
            Job* job = GetGroupJob(group, j);
            if (job->GetState() == kJobQueued)
                continue;
            if (group == kViewPrepareGroup) {
                m_argumentJobs[group][j].SetFunction(
                    Callable<void(uint32_t)>::FromMethod<Renderer, &Renderer::ViewPrepareJob>(this));
                m_argumentJobs[group][j].SetArgument(j);
            } else if (group == kViewRecordGroup) {
                m_argumentJobs[group][j].SetFunction(
                    Callable<void(uint32_t)>::FromMethod<Renderer, &Renderer::ViewRecordJob>(this));
            } else {
                m_scopedJobs[group][j].SetFunction(BodyOf(group));
            }
            // The main thread helps with the groups it waits for.
            job->SetStealable(true);
            m_groupEvents[group].AddPrerequisite(job);
        }
    }
    return true;
}

Callable<void()> Renderer::BodyOf(uint32_t group)
{
    switch (group) {
    case kFrameBeginGroup: return Callable<void()>::FromMethod<Renderer, &Renderer::FrameBeginJob>(this);
    case kObjectUpdateGroup: return Callable<void()>::FromMethod<Renderer, &Renderer::ObjectUpdateJob>(this);
    case kSceneUpdateGroup: return Callable<void()>::FromMethod<Renderer, &Renderer::SceneUpdateJob>(this);
    case kLateUpdateGroup: return Callable<void()>::FromMethod<Renderer, &Renderer::LateUpdateJob>(this);
    case kRecordGroup: return Callable<void()>::FromMethod<Renderer, &Renderer::RecordPassesJob>(this);
    default: return Callable<void()>::FromMethod<Renderer, &Renderer::FrameFinishJob>(this);
    }
}

Job* Renderer::GetGroupJob(uint32_t group, uint32_t index)
{
    if (group >= kGroupCount || index >= m_groupJobCounts[group])
        return nullptr;
    if (m_argumentJobs[group])
        return &m_argumentJobs[group][index];
    return m_scopedJobs[group] ? &m_scopedJobs[group][index] : nullptr;
}

void Renderer::FreeJobGroups()
{
    for (uint32_t group = 0; group < kGroupCount; ++group) {
        m_scopedJobs[group].reset();
        m_argumentJobs[group].reset();
        m_groupJobCounts[group] = 0;
    }
}

void Renderer::Shutdown()
{
    UnregisterDeviceCallbacks();
    // 1.
    if (m_particlePool != nullptr)
        VfxSystem::Destroy(&m_particlePool);
    delete m_settings;
    m_settings = nullptr;
    // 3, 4.
    m_environment.Shutdown();
    m_streaming.Shutdown();
    // 5. Passes from the last slot down.
    for (int32_t slot = kPassCount - 1; slot >= 0; --slot) {
        if (m_passes[slot] != nullptr) {
            m_passes[slot]->Shutdown();
            delete m_passes[slot];
            m_passes[slot] = nullptr;
        }
    }
    // 6, 7.
    delete m_vegetationOcclusion;
    m_vegetationOcclusion = nullptr;
    m_constantTextures.Release();
    m_meshInfo.Release();
    m_windParams.Release();
    m_modelParams.Release();
    m_records.Release();
    // 8 to 13.
    m_gi.Shutdown();
    m_vegetation.Release();
    m_noise.Release();
    m_terrain.Shutdown();
    if (m_frameMemory.ResetJob().GetState() == kJobQueued)
        m_frameMemory.ResetJob().Wait();
    m_shadows.Shutdown();
    m_atlas.Shutdown();
    // 14. The force-field volumes nobody else holds, then the weather and the frame targets.
    m_weather.GetWindSystem().RemoveUnreferencedForceFields();
    m_weather.Shutdown();
    m_frameTargets.Shutdown();
    // 15.
    m_sceneInterface.Shutdown();
    delete m_renderScene;
    m_renderScene = nullptr;
    m_utilityState.Shutdown();
    m_sceneBindings.Shutdown();
    // 17, 18.
    FreeJobGroups();
    m_wavePresets.FreeGlobalTable();
    if (m_workerPool != nullptr) {
        m_workerPool->Stop();
        delete m_workerPool;
        m_workerPool = nullptr;
    }
    RenderMemory::Free(m_groupFrustums);
    m_groupFrustums = nullptr;
    RenderMemory::Free(m_viewFrustums);
    m_viewFrustums = nullptr;
}

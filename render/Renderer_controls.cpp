// The renderer's readiness gate and frame controls: the world mask, the reset requests and the
// texture LOD bias. Main thread, in the update, before any group that reads what they change.
#include "render/Renderer.h"

#include "data/resource/Resource.h"
#include "gpu/GpuDevice.h"
#include "render/core/RenderPass.h"
#include "render/core/RenderSettings.h"
#include "render/environment/AerosolPass.h"
#include "render/environment/WaterReflectionPass.h"
#include "render/post/PostProcessManager.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
constexpr uint32_t kAerosolSlot = 34;
constexpr uint32_t kWaterReflectionSlot = 13;
constexpr uint32_t kEnvironmentRefreshFlags = 0x6000;
constexpr uint8_t kCascadeRefresh = 3;
constexpr uint8_t kSceneHistoryCountdown = 5;
constexpr uint32_t kSamplerBiasShift = 10;
constexpr uint32_t kSamplerBiasMask = 0x3FFu << kSamplerBiasShift;
}  // namespace

bool Renderer::CheckReadiness()
{
    const bool loaded = m_initContext.AllFinished();
    if (!m_environment.IsTextureSeen()) {
        Resource* texture = m_environment.GetTexture();
        if (texture == nullptr) {
            m_environment.MarkTextureSeen();
        } else if (texture->GetLoadState() == 1 && texture->GetResultState() == Resource::kResultLoaded) {
            m_environment.MarkTextureSeen();
            m_sceneBindings.BindTexture(1, texture);
        }
    }
    const bool bindingsReady = m_sceneBindings.CheckReady();
    const bool ready = loaded && m_environment.IsTextureSeen() && m_noise.IsDone() && bindingsReady;
    m_ready = ready ? 1 : 0;
    if (!ready)
        return true;
    bool accepted = true;
    for (RenderPass* pass : m_passes) {
        if (pass == nullptr || pass->IsReady())
            continue;
        const bool answer = pass->OnResourcesReady();
        pass->SetReady(answer);
        accepted = accepted && answer;
    }
    if (m_noise.HasFailed() || !accepted)
        return false;
    m_initContext.ShrinkToFit();
    return true;
}

void Renderer::ApplyWorldMask()
{
    if (m_requestedWorldMask == m_appliedWorldMask)
        return;
    for (uint32_t world = 0; world < kWorlds; ++world) {
        const uint8_t bit = static_cast<uint8_t>(1u << world);
        if (((m_requestedWorldMask ^ m_appliedWorldMask) & bit) == 0)
            continue;
        const bool on = (m_requestedWorldMask & bit) != 0;
        if (on && m_defaultPass[kAerosolSlot] && m_passes[kAerosolSlot] != nullptr)
            static_cast<AerosolPass*>(m_passes[kAerosolSlot])->RequestFullRefresh();
        if (m_environment.GetWorldEnabled(world) != (on ? 1 : 0)) {
            m_environment.SetWorldEnabled(world, on ? 1 : 0);
            // The world's environment entries are reset by the environment renderer's code.
            std::lock_guard<host::CriticalSection> guard(m_environment.Lock());
            if (on)
                m_environment.SetFlags(kEnvironmentRefreshFlags);
        }
        ShadowSystem::WorldRecord& record = m_shadows.World(world);
        record.flags = on ? (record.flags | ShadowSystem::kWorldEnabled) : (record.flags & ~ShadowSystem::kWorldEnabled);
        if (on)
            m_shadows.MoveCascades(world, kCascadeRefresh, kCascadeRefresh);
    }
    m_appliedWorldMask = m_requestedWorldMask;
}

void Renderer::ApplyResetRequests()
{
    const uint64_t word = m_resetRequests;
    if (word == 0)
        return;
    m_sceneBindings.RequestRefresh();
    if ((word & kResetShadowState) != 0)
        m_shadows.RequestReset();
    if ((word & kResetCascades) != 0)
        m_shadows.MoveCascadesInState(0, 1);
    if ((word & kResetPostProcessMask) != 0) {
        if (m_defaultPass[kPostProcessSlot] && m_passes[kPostProcessSlot] != nullptr)
            static_cast<PostProcessManager*>(m_passes[kPostProcessSlot])->TakeResets(word);
        if ((word & kResetSceneHistory) != 0)
            m_sceneBindings.SetCountdown(kSceneHistoryCountdown);
    }
    if ((word & kResetEnvironment) != 0)
        m_environment.SetFlags(kEnvironmentRefreshFlags);
    if ((word & kResetCamera) != 0)
        m_noise.RequestReset();
    if ((word & kResetAerosol) != 0 && m_defaultPass[kAerosolSlot] && m_passes[kAerosolSlot] != nullptr)
        static_cast<AerosolPass*>(m_passes[kAerosolSlot])->RequestReset();
    if ((word & kResetWind) != 0)
        m_windParams.RequestReset();
    if ((word & kResetWaterReflection) != 0 && m_defaultPass[kWaterReflectionSlot] && m_passes[kWaterReflectionSlot] != nullptr)
        static_cast<WaterReflectionPass*>(m_passes[kWaterReflectionSlot])->RequestReset();
    m_resetRequests = 0;
}

void Renderer::UpdateLodBias()
{
    float bias = 0.0f;
    const RenderSceneInterface::MainView* view = m_sceneInterface.GetMainView();
    const uint8_t mode = m_settings != nullptr ? m_settings->antiAliasingMode : RenderSettings::kNoMode;
    // A zero width has no ratio (log2 of 0 is not a bias): the bias stays 0.
    if (view != nullptr && view->temporalJitter && view->dynamicScalePercent < 100 && mode != 0 && mode != 1 &&
        mode != RenderSettings::kNoMode && view->renderWidth != 0 && view->outputWidth != 0)
        bias = std::log2(static_cast<float>(view->renderWidth) / static_cast<float>(view->outputWidth)) - 1.0f;
    m_lodBias = bias;
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return;
    const int32_t steps = std::clamp(static_cast<int32_t>(bias * 32.0f), -512, 511);
    const uint32_t field = (static_cast<uint32_t>(steps) & 0x3FFu) << kSamplerBiasShift;
    device->SetSamplerSetting((device->GetSamplerSetting() & ~kSamplerBiasMask) | field);
}

#include "render/Renderer.h"

#include "render/RenderScene.h"
#include "render/core/RenderSettings.h"
#include "render/vegetation/VegetationOcclusion.h"

#include <algorithm>
#include <cfloat>

namespace {
// Distance and LOD parameters of the vegetation, in field order; the 16 floats after them are
// the squared shadow cascade distances the scene update fills.
constexpr float kVegetationDefaults[34] = {35.0f, 45.0f, 30.0f, 80.0f, 80.0f, 50.0f, 96.0f, 96.0f, 60.0f,
                                           15.0f, 25.0f, 35.0f, 45.0f, 55.0f, 15.0f, 25.0f, 35.0f, 45.0f,
                                           55.0f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f, 1.0f,  1.25f, 8.0f,
                                           168.0f, 69.0f, 69.0f, 30.0f, 16.0f, 16.0f, 10.0f};
}  // namespace

Renderer::Renderer()
{
    std::copy(std::begin(kVegetationDefaults), std::end(kVegetationDefaults), m_vegetationParameters);
    for (auto& pair : m_nearestDepths)
        pair[0] = pair[1] = FLT_MAX;
}

Renderer::~Renderer()
{
    // A renderer that was never shut down (tests that only construct it) still gives back what
    // its start-up made.
    Shutdown();
}

void Renderer::PushFrontFrameHook(const RendererFrameHook& hook)
{
    m_hooks.insert(m_hooks.begin(), hook);
}

bool Renderer::RemoveFrameHook(const RendererFrameHook& hook)
{
    const auto same = [&hook](const RendererFrameHook& h) { return h.invoker == hook.invoker && h.user == hook.user; };
    const auto end = std::remove_if(m_hooks.begin(), m_hooks.end(), same);
    const bool removed = end != m_hooks.end();
    m_hooks.erase(end, m_hooks.end());
    return removed;
}

void Renderer::RunFrameHooks()
{
    // A copy: a hook may add or remove hooks.
    const std::vector<RendererFrameHook> hooks = m_hooks;
    for (const RendererFrameHook& hook : hooks)
        if (hook.invoker != nullptr)
            hook.invoker(hook.user);
}

uint8_t Renderer::AddView(uint32_t width, uint32_t height)
{
    if (m_views.size() >= kNoView)
        return kNoView;
    const auto number = static_cast<uint8_t>(m_views.size());
    m_views.emplace_back(number, width, height);
    return number;
}

const RenderView* Renderer::GetView(uint8_t number) const
{
    return number < m_views.size() ? &m_views[number] : nullptr;
}

bool Renderer::RunVideoPass(uint8_t view, const MovieFrameSet& frames, const MovieVideoInfo& info, int32_t,
                            GpuView* unorderedAccessView)
{
    if (GetView(view) == nullptr || frames.picture == nullptr || unorderedAccessView == nullptr || info.width <= 0 ||
        info.height <= 0)
        return false;
    m_conversions.push_back({view, frames.picture, frames.timeMs, info, unorderedAccessView});
    return true;
}

void Renderer::QueueTextureDraw(const RendererTextureDraw& draw)
{
    m_draws.push_back(draw);
}

void Renderer::ClearFrameWork()
{
    m_conversions.clear();
    m_draws.clear();
}

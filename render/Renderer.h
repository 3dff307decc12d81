#pragma once
// Renderer: the renderer context. This is the least the movie registry needs of it: the list of
// frame hooks that run once a frame, the view table with the current view (255 = none), and the
// two pieces of per-frame work a hook may hand over: a video conversion (a movie frame into an
// output texture, run by the video pass) and a texture draw over a view. The pass recording that
// turns them into GPU work comes with the renderer's frame. One instance, reached through Get;
// main thread.
#include <cstdint>
#include <vector>

#include "platform/core/PlatformSingleton.h"
#include "render/RenderView.h"
#include "render/VideoPlayer.h"

class GpuView;

// A frame hook: invoker(user) runs once a frame.
struct RendererFrameHook {
    void (*invoker)(void* user) = nullptr;
    void* user = nullptr;
};

// A texture drawn over the rectangle (left, top)-(right, bottom) of a view.
struct RendererTextureDraw {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    GpuView* shaderResourceView = nullptr;
    uint8_t view = 0;
    float opacity = 1.0f;
};

// A movie frame to be turned into an output texture for a view.
struct RendererVideoConversion {
    uint8_t view = 0;
    const host::VideoPicture* picture = nullptr;
    int64_t timeMs = 0;
    MovieVideoInfo info;
    GpuView* unorderedAccessView = nullptr;
};

class Renderer : public PlatformSingleton<Renderer> {
public:
    static constexpr uint8_t kNoView = 255;

    // Adds a hook at the front of the list (it runs before those added earlier).
    void PushFrontFrameHook(const RendererFrameHook& hook);
    // Takes every hook with this invoker and user out; false when there was none.
    bool RemoveFrameHook(const RendererFrameHook& hook);
    void RunFrameHooks();
    uint32_t FrameHookCount() const { return static_cast<uint32_t>(m_hooks.size()); }

    // The view table: a view's number is its index.
    uint8_t AddView(uint32_t width, uint32_t height);
    const RenderView* GetView(uint8_t number) const;
    uint8_t GetCurrentViewIndex() const { return m_currentView; }
    void SetCurrentViewIndex(uint8_t number) { m_currentView = number; }
    const RenderView* GetCurrentView() const { return GetView(m_currentView); }

    // The video pass: takes the frame set's picture for conversion into the texture behind
    // `unorderedAccessView` for view `view`; false (nothing taken) without a picture, a target, a
    // known view or a size the information gives.
    bool RunVideoPass(uint8_t view, const MovieFrameSet& frames, const MovieVideoInfo& info, int32_t flags,
                      GpuView* unorderedAccessView);
    void QueueTextureDraw(const RendererTextureDraw& draw);

    const std::vector<RendererVideoConversion>& GetVideoConversions() const { return m_conversions; }
    const std::vector<RendererTextureDraw>& GetTextureDraws() const { return m_draws; }
    // Forgets the frame's conversions and draws (the frame's end).
    void ClearFrameWork();

    // The per-view parameter block: one float per slot; a slot outside the block is ignored
    // (and reads 0).
    static constexpr uint32_t kViewParameterSlots = 256;
    void SetViewParameter(uint32_t slot, float value)
    {
        if (slot < kViewParameterSlots) {
            m_viewParameters[slot] = value;
        }
    }
    float GetViewParameter(uint32_t slot) const { return slot < kViewParameterSlots ? m_viewParameters[slot] : 0.0f; }

    // Request flags raised by game code for the renderer to act on (4: a travelling model-set
    // motion restarted).
    void RaiseRequestFlags(uint32_t flags) { m_requestFlags |= flags; }
    uint32_t GetRequestFlags() const { return m_requestFlags; }
    void ClearRequestFlags(uint32_t flags) { m_requestFlags &= ~flags; }

private:
    friend class PlatformSingleton<Renderer>;
    Renderer() = default;

    std::vector<RendererFrameHook> m_hooks;
    std::vector<RenderView> m_views;
    std::vector<RendererVideoConversion> m_conversions;
    std::vector<RendererTextureDraw> m_draws;
    uint32_t m_requestFlags = 0;
    uint8_t m_currentView = kNoView;
    float m_viewParameters[kViewParameterSlots] = {};
};

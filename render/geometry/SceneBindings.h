#pragma once
// SceneBindings: the scene-wide shader bindings every pass shares (common textures, per-view
// records, the 4-bit frame index). So far the least the renderer needs: it requests the two
// resources the content names (SceneBindingResources.h) and is ready once both have loaded; its
// texture slots, refresh flag, countdown and per-view roll-over are kept; binding into command
// lists comes with the lighting renderer. Owned by the Renderer; main thread, except
// BindCommonTextures (any recording thread, reads only).
#include <cstdint>

class GpuCommandList;
class Resource;

class SceneBindings {
public:
    static constexpr uint32_t kTextureSlots = 4;

    bool Initialize();
    void Shutdown();
    void FrameStep() {}

    // True once both named resources have loaded (none named: at once); then binds the first
    // one's resource in slot 0.
    bool CheckReady();
    bool IsReady() const { return m_ready != 0; }
    void BindTexture(uint32_t slot, Resource* texture);
    Resource* GetBoundTexture(uint32_t slot) const { return slot < kTextureSlots ? m_textures[slot] : nullptr; }
    void BindCommonTextures(GpuCommandList* list) const { (void)list; }

    void RequestRefresh() { m_refresh = 1; }
    bool IsRefreshRequested() const { return m_refresh != 0; }
    void ClearRefresh() { m_refresh = 0; }
    void SetCountdown(uint8_t value) { m_countdown = value; }
    uint8_t GetCountdown() const { return m_countdown; }
    // Views of a sweep and their per-view records (kept with the lighting renderer).
    void RegisterView(uint32_t viewIndex) { (void)viewIndex; }
    void RollOverViews() {}

private:
    Resource* m_resources[2] = {};
    Resource* m_textures[kTextureSlots] = {};
    uint8_t m_ready = 0;
    uint8_t m_refresh = 0;
    uint8_t m_countdown = 0;
};

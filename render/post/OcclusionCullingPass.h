#pragma once
// OcclusionCullingPass: the render pass of GPU occlusion culling.
// So far the least the renderer needs of it: construction and an initialisation that runs the
// common base step; its frame operations record nothing yet. Owned by the Renderer (one pass
// slot); main thread except the frame operations.
#include <cstdint>

#include "render/core/RenderPass.h"

class OcclusionCullingPass : public RenderPass {
public:
    OcclusionCullingPass() = default;
    // The settings record's pointer field the pass reads its two words through.
    bool Initialize(const uint32_t* const* settingsWords)
    {
        m_settingsWords = settingsWords;
        return InitBase();
    }
    // The per-update clear of the counter and the first 32 entries.
    void ClearFrameEntries()
    {
        m_counter = 0;
        for (uint32_t& entry : m_entries)
            entry = 0;
    }
    uint32_t GetCounter() const { return m_counter; }
    void PrepareView(uint32_t) override {}
    void RecordView(uint32_t) override {}

private:
    const uint32_t* const* m_settingsWords = nullptr;
    uint32_t m_counter = 0;
    uint32_t m_entries[32] = {};
};

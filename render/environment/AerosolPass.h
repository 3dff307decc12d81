#pragma once
// AerosolPass: the render pass of aerosol fog volumes.
// So far the least the renderer needs of it: construction and an initialisation that runs the
// common base step; its frame operations record nothing yet. Owned by the Renderer (one pass
// slot); main thread except the frame operations.
#include <cstdint>

#include "render/core/RenderPass.h"

class AerosolPass : public RenderPass {
public:
    AerosolPass() = default;
    // The pass's initialisation; its own effect files and resources come with its renderer code.
    bool Initialize() { return InitBase(); }
    void RequestReset() { m_resetFlag = 1; }
    void RequestFullRefresh() { m_fullRefresh = 1; }
    bool IsResetRequested() const { return m_resetFlag != 0; }
    bool IsFullRefreshRequested() const { return m_fullRefresh != 0; }
    void PrepareView(uint32_t) override {}
    void RecordView(uint32_t) override {}

private:
    uint8_t m_resetFlag = 0;
    uint8_t m_fullRefresh = 0;
};

#pragma once
// PostProcessManager: the render pass of the ordered post-process chain.
// So far the least the renderer needs of it: construction and an initialisation that runs the
// common base step; its frame operations record nothing yet. Owned by the Renderer (one pass
// slot); main thread except the frame operations.
#include <cstdint>

#include "render/core/RenderPass.h"

class PostProcessManager : public RenderPass {
public:
    PostProcessManager() = default;
    // The pass's initialisation; its own effect files and resources come with its renderer code.
    bool Initialize() { return InitBase(); }
    // The anti-aliasing mode the render settings ask for; noticed on the next Record.
    uint8_t GetRequestedMode() const { return m_requestedMode; }
    void SetRequestedMode(uint8_t mode) { m_requestedMode = mode; }
    uint8_t* RequestedModeByte() { return &m_requestedMode; }
    // The renderer's reset requests handed over for the chain's own resets (ORed in).
    void TakeResets(uint64_t word) { m_resetIntake |= word; }
    uint64_t GetResetIntake() const { return m_resetIntake; }
    void PrepareView(uint32_t) override {}
    void RecordView(uint32_t) override {}

private:
    uint8_t m_requestedMode = 255;
    uint64_t m_resetIntake = 0;
};

#pragma once
// SeaPass: the render pass of the sea surface.
// So far the least the renderer needs of it: construction and an initialisation that runs the
// common base step; its frame operations record nothing yet. Owned by the Renderer (one pass
// slot); main thread except the frame operations.
#include <cstdint>

#include "render/core/RenderPass.h"

class SeaPass : public RenderPass {
public:
    SeaPass() = default;
    // The pass's initialisation; its own effect files and resources come with its renderer code.
    bool Initialize() { return InitBase(); }
    void PrepareView(uint32_t) override {}
    void RecordView(uint32_t) override {}
};

#pragma once
// TextureArrayAtlas: an array texture of 512 slices filled by per-frame slice copies.
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class TextureArrayAtlas {
public:
    bool Initialize() { return true; }
    void FrameStep() {}
    void Shutdown() {}
};

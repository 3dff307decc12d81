#pragma once
// ConstantValueTextureMap: two descriptor pools and 512 constant-value texture slots.
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class ConstantValueTextureMap {
public:
    bool Initialize() { return true; }
    void Release() {}
};

#pragma once
// ObjectMaskList: the growable list of per-object masks with a rebuild flag.
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class ObjectMaskList {
public:
    void Upkeep() {}
};

#pragma once
// MeshInformation: 64 GPU objects behind the shader slot "rMeshInfo".
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class MeshInformation {
public:
    void MarkInUse(uint16_t slotId)
    {
        m_inUse = 1;
        m_slotId = slotId;
    }
    void Release() { m_inUse = 0; }

private:
    uint8_t m_inUse = 0;
    uint16_t m_slotId = 0xFFFF;
};

#pragma once
// ModelParamBuffer: the GPU buffer of per-model parameters (shader slot "rModelParamBuffer").
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class ModelParamBuffer {
public:
    bool Reserve(uint16_t slotId, uint32_t entries)
    {
        m_slotId = slotId;
        m_entries = entries;
        return true;
    }
    // Locked and mapped from the object update's start to its end.
    void BeginUpdate() {}
    void EndUpdate() {}
    void Release() { m_entries = 0; }
    uint16_t GetSlotId() const { return m_slotId; }

private:
    uint16_t m_slotId = 0xFFFF;
    uint32_t m_entries = 0;
};

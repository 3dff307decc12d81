#pragma once
// WindParamBuffer: the wind parameters of the models (shader slots "rWindParamBuffer" and
// "cHairMovementParam").
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class WindParamBuffer {
public:
    bool Reserve(uint16_t bufferSlot, uint16_t constantSlot, uint32_t entries)
    {
        m_bufferSlot = bufferSlot;
        m_constantSlot = constantSlot;
        m_entries = entries;
        return true;
    }
    void BeginUpdate() {}
    // Ends the update and clears the reset flag.
    void EndUpdate() { m_reset = 0; }
    void Release() { m_entries = 0; }
    void RequestReset() { m_reset = 1; }
    bool IsResetRequested() const { return m_reset != 0; }

private:
    uint16_t m_bufferSlot = 0xFFFF;
    uint16_t m_constantSlot = 0xFFFF;
    uint32_t m_entries = 0;
    uint8_t m_reset = 0;
};

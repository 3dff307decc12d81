#pragma once
// WavePresetTable: the global table of 24 wave presets and the 4 per-world wave-preset records.
// So far the least the renderer needs: its steps succeed and do nothing until its own
// code fills them in place. Owned by the Renderer; main thread.
#include <cstdint>

class WavePresetTable {
public:
    static constexpr uint32_t kPresets = 24;
    static constexpr uint32_t kWorlds = 4;

    // The global table; false when it cannot be made.
    bool CreateGlobalTable() { m_globalTable = true; return true; }
    void FreeGlobalTable() { m_globalTable = false; }
    bool HasGlobalTable() const { return m_globalTable; }
    void SetWorldIndex(uint32_t record, uint8_t world) { if (record < kWorlds) m_worldIndex[record] = world; }
    uint8_t GetWorldIndex(uint32_t record) const { return record < kWorlds ? m_worldIndex[record] : 0xFF; }

private:
    bool m_globalTable = false;
    uint8_t m_worldIndex[kWorlds] = {0xFF, 0xFF, 0xFF, 0xFF};
};

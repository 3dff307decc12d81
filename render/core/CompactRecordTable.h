#pragma once
// CompactRecordTable: 64 records (entry 0 preset) and a dirty byte for its GPU copy.
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class CompactRecordTable {
public:
    void MarkDirty() { m_dirty = 1; }

private:
    uint8_t m_dirty = 0;
};

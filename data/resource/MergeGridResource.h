#pragma once
// MergeGridResource: a map's "mergegrid/*.mgb" file, read whole: the grid's origin, size and
// cell size, a name list, a sorted key table and two key arrays built from its key pairs. The
// tables are checked against the file's size before they are used (0x96150023 otherwise).
#include <cstdint>
#include <deque>

#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"

class MergeGridResource final : public Resource {
public:
    MergeGridResource() = default;
    ~MergeGridResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    Result OnDataLoaded() override;
    void Unload() override;
    uint64_t GetMemorySize() override;

    // True when the key (a << 32) | b is in the sorted key table.
    bool HasKey(uint32_t a, uint32_t b) const;
    // The Morton index of the cell holding (x, z): the column and row, clamped to the grid's
    // width and depth, interleaved (column in the even bits). 0 without data.
    uint32_t CellIndexAt(float x, float z) const;

    const std::deque<ResourcePath>& GetNames() const { return m_names; }
    uint32_t GetKeyPairCount() const { return m_keyPairCount; }
    const uint64_t* GetKeys1() const { return m_keys1; }
    const uint64_t* GetKeys2() const { return m_keys2; }
    const uint8_t* GetSection1() const { return m_section1; }
    const uint8_t* GetSection2() const { return m_section2; }

private:
    const uint8_t* m_header = nullptr;
    std::deque<ResourcePath> m_names;
    const uint8_t* m_sortedKeys = nullptr;
    uint32_t m_sortedKeyCount = 0;
    const uint8_t* m_section1 = nullptr;
    const uint8_t* m_section2 = nullptr;
    uint64_t* m_keys1 = nullptr;
    uint64_t* m_keys2 = nullptr;
    uint32_t m_keyPairCount = 0;
};

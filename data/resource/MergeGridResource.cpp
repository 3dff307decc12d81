#include "data/resource/MergeGridResource.h"

#include <algorithm>
#include <new>

#include "data/resource/MapDataBytes.h"
#include "data/resource/MapNameTable.h"

TORVALE_DEFINE_RUNTIME_TYPE(MergeGridResource, Resource);

namespace {

constexpr uint64_t kOriginX = 4;
constexpr uint64_t kOriginZ = 12;
constexpr uint64_t kGridWidth = 16;
constexpr uint64_t kGridDepth = 18;
constexpr uint64_t kCellSize = 22;
constexpr uint64_t kSection2Present = 44;
constexpr uint64_t kSection2Offset = 48;
constexpr uint64_t kSortedKeyCount = 52;
constexpr uint64_t kSortedKeyOffset = 56;
constexpr uint64_t kNameCount = 60;
constexpr uint64_t kNameTableOffset = 64;
constexpr uint64_t kSection1Present = 80;
constexpr uint64_t kSection1Offset = 84;
constexpr uint64_t kKeyPairCount = 96;
constexpr uint64_t kKeyPairOffset = 100;
constexpr uint64_t kHeaderSize = 104;
constexpr uint64_t kKeyPairSize = 16;

// The low 16 bits of `value` spread to the even bit positions.
uint32_t SpreadBits(uint32_t value)
{
    value &= 0xFFFF;
    value = (value | (value << 8)) & 0x00FF00FF;
    value = (value | (value << 4)) & 0x0F0F0F0F;
    value = (value | (value << 2)) & 0x33333333;
    value = (value | (value << 1)) & 0x55555555;
    return value;
}

uint32_t CellOf(float position, float origin, uint16_t extent, uint8_t cellSize)
{
    float offset = position + origin;
    offset = offset > 0.0f ? std::min(offset, static_cast<float>(extent)) : 0.0f;  // NaN too becomes 0
    return static_cast<uint32_t>(offset / static_cast<float>(cellSize));
}

}  // namespace

MergeGridResource::~MergeGridResource()
{
    Unload();
}

Result MergeGridResource::OnDataLoaded()
{
    using map_data::Fits;
    using map_data::Read32;
    const uint8_t* data = GetData();
    const uint64_t size = GetDataSize();
    if (data == nullptr || size < kHeaderSize) {
        return kResultMapDataBad;
    }
    const uint32_t sortedCount = Read32(data, kSortedKeyCount);
    const uint32_t pairCount = Read32(data, kKeyPairCount);
    const bool hasSection1 = sortedCount != 0 && Read32(data, kSection1Present) != 0;
    const bool hasSection2 = Read32(data, kSection2Present) != 0;
    if ((sortedCount != 0 && !Fits(Read32(data, kSortedKeyOffset), sortedCount, 8, size)) ||
        (hasSection1 && !Fits(Read32(data, kSection1Offset), 0, 1, size)) ||
        (hasSection2 && !Fits(Read32(data, kSection2Offset), 0, 1, size)) ||
        (pairCount != 0 && !Fits(Read32(data, kKeyPairOffset), pairCount, kKeyPairSize, size))) {
        return kResultMapDataBad;
    }
    // Names: a table of offsets relative to itself; each record's byte 1 places its text.
    const Result named = ReadMapNameTable(data, size, Read32(data, kNameCount), Read32(data, kNameTableOffset),
                                          kMapNameTextAtByte1, &m_names);
    if (Failed(named)) {
        return named;
    }
    m_header = data;
    if (sortedCount != 0) {
        m_sortedKeys = data + Read32(data, kSortedKeyOffset);
        m_sortedKeyCount = sortedCount;
    }
    m_section2 = hasSection2 ? data + Read32(data, kSection2Offset) : nullptr;
    m_section1 = hasSection1 ? data + Read32(data, kSection1Offset) : nullptr;
    if (pairCount != 0) {
        m_keys1 = new (std::nothrow) uint64_t[pairCount];
        m_keys2 = new (std::nothrow) uint64_t[pairCount];
        if (m_keys1 == nullptr || m_keys2 == nullptr) {
            return 0;  // the arrays stay empty; what was allocated goes with Unload
        }
        const uint8_t* pairs = data + Read32(data, kKeyPairOffset);
        for (uint32_t i = 0; i < pairCount; ++i) {
            const uint8_t* pair = pairs + i * kKeyPairSize;
            m_keys1[i] = (uint64_t{Read32(pair, 0)} << 32) | Read32(pair, 4);
            m_keys2[i] = (uint64_t{Read32(pair, 12)} << 32) | Read32(pair, 8);
        }
        m_keyPairCount = pairCount;
    }
    return 0;
}

bool MergeGridResource::HasKey(uint32_t a, uint32_t b) const
{
    if (m_header == nullptr || m_sortedKeys == nullptr) {
        return false;
    }
    const uint64_t key = (uint64_t{a} << 32) | b;
    uint32_t low = 0;
    uint32_t high = m_sortedKeyCount;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        const uint64_t value = (uint64_t{map_data::Read32(m_sortedKeys, middle * 8ull + 4)} << 32) |
                               map_data::Read32(m_sortedKeys, middle * 8ull);
        if (value == key) {
            return true;
        }
        if (value < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return false;
}

uint32_t MergeGridResource::CellIndexAt(float x, float z) const
{
    if (m_header == nullptr) {
        return 0;
    }
    const uint8_t cellSize = m_header[kCellSize];
    if (cellSize == 0) {
        return 0;  // no cells to speak of
    }
    const uint32_t column = CellOf(x, map_data::ReadFloat(m_header, kOriginX), map_data::Read16(m_header, kGridWidth), cellSize);
    const uint32_t row = CellOf(z, map_data::ReadFloat(m_header, kOriginZ), map_data::Read16(m_header, kGridDepth), cellSize);
    return SpreadBits(column) | (SpreadBits(row) << 1);
}

void MergeGridResource::Unload()
{
    delete[] m_keys1;
    delete[] m_keys2;
    m_keys1 = m_keys2 = nullptr;
    m_keyPairCount = 0;
    m_names.clear();
    m_header = nullptr;
    m_sortedKeys = nullptr;
    m_sortedKeyCount = 0;
    m_section1 = m_section2 = nullptr;
}

uint64_t MergeGridResource::GetMemorySize()
{
    return GetDataSize() + sizeof(*this);
}

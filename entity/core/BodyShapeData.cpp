#include "entity/core/BodyShapeData.h"

#include "physics/ShapeDesc.h"

#include <cmath>
#include <cstring>

namespace {

template <class T>
T ReadBodyShapeField(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

}  // namespace

bool BodyShapeBlock::ToShapeDesc(const BodyShapeBlock& block, float scale, int32_t filter, ShapeDesc* out)
{
    switch (block.kind) {
    case kBox: {
        const float halves[3] = {block.a * scale, block.b * scale, block.c * scale};
        return out->SetBox(halves, filter);
    }
    case kSphere: return out->SetSphere(block.a * scale, filter);
    case kCapsule: return out->SetCapsule(block.a * scale, block.b * scale, filter);
    case kCylinder: return out->SetCylinder(block.a * scale, block.b * scale, filter);
    default: return false;
    }
}

bool BodyShapeBlock::GetBounds(const BodyShapeBlock& block, float scale, Vector3* min, Vector3* max)
{
    Vector3 half;
    switch (block.kind) {
    case kBox: half = Vector3{block.a, block.b, block.c}; break;
    case kSphere: half = Vector3{block.a, block.a, block.a}; break;
    case kCapsule: half = Vector3{block.a, block.a + block.b, block.a}; break;
    case kCylinder: half = Vector3{block.a, block.b, block.a}; break;
    default: return false;
    }
    *max = Vector3{half.x * scale, half.y * scale, half.z * scale};
    *min = Vector3{-max->x, -max->y, -max->z};
    return true;
}

int32_t BodyShapeSubEntry::IntAt(uint32_t offset) const
{
    return at != nullptr && static_cast<uint64_t>(offset) + 4 <= room ? ReadBodyShapeField<int32_t>(at + offset) : 0;
}

float BodyShapeSubEntry::FloatAt(uint32_t offset) const
{
    return at != nullptr && static_cast<uint64_t>(offset) + 4 <= room ? ReadBodyShapeField<float>(at + offset) : 0.0f;
}

uint8_t BodyShapeSubEntry::ByteAt(uint32_t offset) const
{
    return at != nullptr && static_cast<uint64_t>(offset) < room ? at[offset] : 0;
}

BodyShapeData::BodyShapeData(const uint8_t* data, uint64_t size) : m_data(data), m_size(data != nullptr ? size : 0)
{
    if (m_size < kHeaderSize)
        return;
    const int32_t arrayOffset = ReadBodyShapeField<int32_t>(m_data + 28);
    const int32_t count = ReadBodyShapeField<int32_t>(m_data + 32);
    if (arrayOffset < 0 || count < 1 || static_cast<uint64_t>(arrayOffset) > m_size)
        return;
    // Only whole records inside the block count.
    const uint64_t fitting = (m_size - static_cast<uint64_t>(arrayOffset)) / kRecordSize;
    uint64_t taken = static_cast<uint64_t>(count) < fitting ? static_cast<uint64_t>(count) : fitting;
    if (taken > kMaxRecords)
        taken = kMaxRecords;
    m_records = m_data + arrayOffset;
    m_count = static_cast<uint32_t>(taken);
}

bool BodyShapeData::Inside(const uint8_t* at, uint64_t length) const
{
    return at >= m_data && at <= m_data + m_size && length <= static_cast<uint64_t>(m_data + m_size - at);
}

const char* BodyShapeData::TextAt(const uint8_t* base, int32_t offset, bool* bad) const
{
    if (offset == 0)
        return nullptr;
    const int64_t from = (base - m_data) + static_cast<int64_t>(offset);
    if (from < 0 || static_cast<uint64_t>(from) >= m_size) {
        *bad = true;
        return nullptr;
    }
    const uint8_t* text = m_data + from;
    if (std::memchr(text, 0, m_size - static_cast<uint64_t>(from)) == nullptr) {
        *bad = true;
        return nullptr;
    }
    return reinterpret_cast<const char*>(text);
}

bool BodyShapeData::ReadSubEntry(const uint8_t* element, BodyShapeSubEntry* out) const
{
    const int32_t offset = ReadBodyShapeField<int32_t>(element);
    const int64_t from = (element - m_data) + static_cast<int64_t>(offset);
    if (from < 0 || static_cast<uint64_t>(from) + 8 > m_size)
        return false;
    out->at = m_data + from;
    out->room = m_size - static_cast<uint64_t>(from);
    out->type = ReadBodyShapeField<int32_t>(out->at);
    out->kind = ReadBodyShapeField<int32_t>(out->at + 4);
    return true;
}

bool BodyShapeData::ReadRecord(uint32_t index, BodyShapeRecord* out) const
{
    if (index >= m_count)
        return false;
    const uint8_t* at = m_records + static_cast<uint64_t>(index) * kRecordSize;
    BodyShapeRecord record;
    record.at = at;
    bool bad = false;
    record.name = TextAt(at, ReadBodyShapeField<int32_t>(at + 8), &bad);
    record.attachMode = ReadBodyShapeField<int32_t>(at + 16);
    record.boneA = TextAt(at, ReadBodyShapeField<int32_t>(at + 36), &bad);
    if (record.attachMode == BodyShapeRecord::kChain || record.attachMode == BodyShapeRecord::kBlend)
        record.boneB = TextAt(at, ReadBodyShapeField<int32_t>(at + 40), &bad);
    for (int i = 0; i < 3; ++i) {
        (&record.offset.x)[i] = ReadBodyShapeField<float>(at + 44 + 4 * i);
        (&record.rotation.x)[i] = ReadBodyShapeField<float>(at + 56 + 4 * i);
    }
    const int32_t shapeOffset = ReadBodyShapeField<int32_t>(at + 32);
    if (shapeOffset != 0) {
        const int64_t from = (at - m_data) + static_cast<int64_t>(shapeOffset);
        if (from < 0 || static_cast<uint64_t>(from) + BodyShapeBlock::kSize > m_size)
            return false;
        const uint8_t* block = m_data + from;
        record.hasShape = true;
        record.shape.kind = ReadBodyShapeField<int32_t>(block);
        record.shape.a = ReadBodyShapeField<float>(block + 20);
        record.shape.b = ReadBodyShapeField<float>(block + 24);
        record.shape.c = ReadBodyShapeField<float>(block + 28);
    }
    const int32_t listOffset = ReadBodyShapeField<int32_t>(at + 84);
    const int32_t subCount = ReadBodyShapeField<int32_t>(at + 88);
    if (subCount < 0)
        return false;
    if (subCount > 0) {
        const int64_t from = (at - m_data) + static_cast<int64_t>(listOffset);
        if (from < 0 || static_cast<uint64_t>(from) > m_size ||
            static_cast<uint64_t>(subCount) * 4 > m_size - static_cast<uint64_t>(from))
            return false;
        // Every element must lead to a whole sub-entry head.
        for (int32_t i = 0; i < subCount; ++i) {
            BodyShapeSubEntry entry;
            if (!ReadSubEntry(m_data + from + 4 * static_cast<int64_t>(i), &entry))
                return false;
            if (i == 0)
                record.kind = entry.kind;
        }
        record.subEntryCount = static_cast<uint32_t>(subCount);
    }
    if (bad)
        return false;
    *out = record;
    return true;
}

BodyShapeSubEntry BodyShapeData::GetSubEntry(const BodyShapeRecord& record, uint32_t index) const
{
    BodyShapeSubEntry entry;
    if (index >= record.subEntryCount || !Inside(record.at, kRecordSize))
        return entry;
    const int32_t listOffset = ReadBodyShapeField<int32_t>(record.at + 84);
    const uint8_t* element = record.at + listOffset + 4 * static_cast<int64_t>(index);
    if (!Inside(element, 4) || !ReadSubEntry(element, &entry))
        return BodyShapeSubEntry{};
    return entry;
}

BodyShapeSubEntry BodyShapeData::FindLastSubEntry(const BodyShapeRecord& record, int32_t type) const
{
    for (uint32_t i = record.subEntryCount; i-- > 0;) {
        const BodyShapeSubEntry entry = GetSubEntry(record, i);
        if (entry.at != nullptr && entry.type == type)
            return entry;
    }
    return BodyShapeSubEntry{};
}

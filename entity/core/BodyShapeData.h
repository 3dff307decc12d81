#pragma once
// BodyShapeData: a read-only view of a body-shape resource's data block: a header whose words at
// 28 and 32 give the offset and count of an array of 92-byte shape records, each naming a shape
// block, the bones it hangs on, an offset and rotation, and a list of sub-entries whose first one
// gives the record's usage kind. Every offset is a signed 32-bit value counted from the structure
// that holds it (a sub-entry's from its own list element). Nothing is trusted: a record whose
// name, shape block, bone names or sub-entries lie outside the block, or whose names do not end
// inside it, is reported as bad so that the caller skips it. At most the first 2048 records are
// read. A plain view: the block must outlive it; any thread.
#include <cstdint>

#include "platform/core/Vector3.h"

struct ShapeDesc;

// The shape block of a record: kind 1 box, 2 sphere, 3 capsule, 4 cylinder, and three sizes
// (a: half extent x or radius; b: half extent y or half height; c: half extent z).
struct BodyShapeBlock {
    static constexpr uint32_t kSize = 32;
    enum Kind : int32_t { kBox = 1, kSphere = 2, kCapsule = 3, kCylinder = 4 };

    int32_t kind = 0;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;

    // The shape with every size times `scale` and the filter value; false (out unchanged) for
    // another kind.
    static bool ToShapeDesc(const BodyShapeBlock& block, float scale, int32_t filter, ShapeDesc* out);
    // The shape's bounds around its centre times `scale`; false (outputs unchanged) for another kind.
    static bool GetBounds(const BodyShapeBlock& block, float scale, Vector3* min, Vector3* max);
};

// One sub-entry: its type and kind, and reads of its further fields that answer 0 outside the block.
struct BodyShapeSubEntry {
    const uint8_t* at = nullptr;
    uint64_t room = 0;  // bytes from `at` to the end of the block
    int32_t type = 0;
    int32_t kind = 0;

    int32_t IntAt(uint32_t offset) const;
    float FloatAt(uint32_t offset) const;
    uint8_t ByteAt(uint32_t offset) const;
};

struct BodyShapeRecord {
    // Attach modes.
    static constexpr int32_t kChain = 4;
    static constexpr int32_t kBlend = 5;

    const uint8_t* at = nullptr;  // the record's bytes (92 inside the block)
    const char* name = nullptr;   // null when the record has none
    const char* boneA = nullptr;
    const char* boneB = nullptr;  // read for modes 4 and 5 only
    int32_t attachMode = 0;
    bool hasShape = false;
    BodyShapeBlock shape;
    Vector3 offset;
    Vector3 rotation;
    int32_t kind = 0;  // the first sub-entry's kind; 0 without one
    uint32_t subEntryCount = 0;
};

class BodyShapeData {
public:
    static constexpr uint32_t kRecordSize = 92;
    static constexpr uint32_t kMaxRecords = 2048;
    static constexpr uint32_t kHeaderSize = 36;

    BodyShapeData(const uint8_t* data, uint64_t size);

    // The records the header gives whose array lies inside the block, at most 2048; 0 for a
    // block without a valid header or array.
    uint32_t GetRecordCount() const { return m_count; }
    // Reads and checks record `index`; false for a bad record (or an index past the count).
    bool ReadRecord(uint32_t index, BodyShapeRecord* out) const;
    // Sub-entry `index` of a record read by ReadRecord (an empty entry past its count).
    BodyShapeSubEntry GetSubEntry(const BodyShapeRecord& record, uint32_t index) const;
    // The record's last sub-entry of `type`; an empty entry (no bytes) when it has none.
    BodyShapeSubEntry FindLastSubEntry(const BodyShapeRecord& record, int32_t type) const;

private:
    // The text at `base` + `offset`, when it starts and ends inside the block; null for offset
    // 0. `bad` is set for a text outside the block or without its end.
    const char* TextAt(const uint8_t* base, int32_t offset, bool* bad) const;
    // Whether [at, at + length) lies inside the block.
    bool Inside(const uint8_t* at, uint64_t length) const;
    bool ReadSubEntry(const uint8_t* element, BodyShapeSubEntry* out) const;

    const uint8_t* m_data;
    uint64_t m_size;
    const uint8_t* m_records = nullptr;
    uint32_t m_count = 0;
};

#pragma once
// BodyShapeWriter: builds the data block of a body-shape resource: a 36-byte header whose words
// at 28 and 32 give the offset (36) and count of the 92-byte shape records, then per record its
// 32-byte shape block, its sub-entries (a 4-byte offset list whose elements count from
// themselves, then 28-byte entries) and its name and bone-name texts, with the record's offsets
// pointing at them. `RecordOffset` and `Patch` let tests and fuzz seeds damage a built block.
// Used by tests, fuzz seeds and content tools; not thread-safe.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class BodyShapeWriter {
public:
    static constexpr uint32_t kHeaderSize = 36;
    static constexpr uint32_t kRecordSize = 92;
    static constexpr uint32_t kSubEntrySize = 28;

    struct SubEntry {
        uint8_t bytes[kSubEntrySize] = {};

        SubEntry(int32_t type, int32_t kind)
        {
            Int(0, type);
            Int(4, kind);
        }
        SubEntry& Int(uint32_t offset, int32_t value) { return Put(offset, &value, 4); }
        SubEntry& Float(uint32_t offset, float value) { return Put(offset, &value, 4); }
        SubEntry& Byte(uint32_t offset, uint8_t value) { return Put(offset, &value, 1); }

    private:
        SubEntry& Put(uint32_t offset, const void* value, uint32_t size)
        {
            if (offset + size <= kSubEntrySize)
                std::memcpy(bytes + offset, value, size);
            return *this;
        }
    };

    struct Record {
        std::string name;  // empty: no name offset (0)
        int32_t attachMode = 0;
        bool hasShape = true;
        int32_t shapeKind = 3;  // 1 box, 2 sphere, 3 capsule, 4 cylinder
        float size[3] = {};
        std::string boneA;
        std::string boneB;
        float offset[3] = {};
        float rotation[3] = {};
        std::vector<SubEntry> subEntries;
    };

    std::vector<Record> records;

    // A record of `kind` (one sub-entry of type 0) with a shape of `shapeKind` and sizes a, b.
    Record& Add(int32_t kind, int32_t shapeKind, float a, float b, const std::string& name = std::string(),
                const std::string& boneA = std::string());

    std::vector<uint8_t> Build() const;

    // Where record `index` starts in a block Build made.
    static uint32_t RecordOffset(uint32_t index) { return kHeaderSize + index * kRecordSize; }
    // Overwrites the 32-bit word at `offset` of a built block (nothing beyond its end).
    static void Patch(std::vector<uint8_t>& block, uint32_t offset, int32_t value);
};

#pragma once
// Readers of the two small files a character's binding reads besides its model data: locator
// files (64-byte records: +0 id, +4 offset from the record to its name, +8 position, +20
// rotation) and map timeline lists (".aml": the name count at byte 4, name i in a 128-byte slot
// from byte 8 + 128 i). Neither trusts the file: a count is limited to what the bytes hold, and a
// name counts only when its terminating zero lies inside its record or slot. Reentrant.
#include <cstdint>

struct LocatorFileRecord {
    uint32_t id;
    const char* name;
    float position[3];
    float rotation[3];
};

// Calls `visit` (a callable taking const LocatorFileRecord&) for every whole record whose name lies
// inside it; returns how many were visited.
template <class Visit>
uint32_t ForEachLocatorRecord(const uint8_t* data, uint64_t size, Visit visit);

// The number of names a map timeline list holds that can be read: the stated count limited to
// (size - 8) / 128; 0 for a file shorter than 8 bytes or a negative count.
uint32_t CountTimelineListNames(const uint8_t* data, uint64_t size);
// Name i of the list, or null when i is beyond the readable count or the slot holds no zero.
const char* GetTimelineListName(const uint8_t* data, uint64_t size, uint32_t i);

// One locator record at byte `at`, or false when its name does not end inside it.
bool ReadLocatorRecord(const uint8_t* data, uint64_t size, uint64_t at, LocatorFileRecord* out);

constexpr uint64_t kLocatorRecordSize = 64;

template <class Visit>
uint32_t ForEachLocatorRecord(const uint8_t* data, uint64_t size, Visit visit)
{
    uint32_t visited = 0;
    if (data == nullptr) {
        return 0;
    }
    for (uint64_t at = 0; at + kLocatorRecordSize <= size; at += kLocatorRecordSize) {
        LocatorFileRecord record;
        if (ReadLocatorRecord(data, size, at, &record)) {
            visit(record);
            ++visited;
        }
    }
    return visited;
}

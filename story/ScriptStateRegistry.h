#pragma once
// ScriptStateRegistry: where the persistent state records of object scripts live: registrations
// by key {2, owner id, owner sub-id}, the 512-slot state table (writes need the enabled bit set
// and the frozen bit clear), and the two tables of the game data that object state slots also
// use: 160 entries sorted by key (0 = empty, at the end) and an array of 256 records. Owned by the
// script system; main thread only.
#include <array>
#include <cstdint>
#include <map>
#include <tuple>

// An object's state record: all zero means that nothing is stored.
struct ObjectStateRecord {
    int32_t value = 0;
    int8_t a = 0;
    int8_t b = 0;
    uint8_t reserved[2] = {};

    bool IsEmpty() const { return value == 0 && a == 0 && b == 0; }
    bool operator==(const ObjectStateRecord& other) const { return value == other.value && a == other.a && b == other.b; }
};

class ScriptStateRegistry {
public:
    static constexpr uint32_t kSlotCount = 512;
    static constexpr uint32_t kKeyedCount = 160;
    static constexpr uint32_t kArrayCount = 256;

    struct KeyedEntry {
        uint32_t key = 0;
        ObjectStateRecord record;
    };

    // A handle for the key (never 0); registering a key again gives its handle.
    uint64_t Register(int32_t kind, int32_t ownerId, int32_t ownerSubId);
    void Release(uint64_t handle);
    bool IsRegistered(uint64_t handle) const;

    bool enabled = true;
    bool frozen = false;
    bool AcceptsWrites() const { return enabled && !frozen; }

    std::array<ObjectStateRecord, kSlotCount> slots{};
    std::array<KeyedEntry, kKeyedCount> keyed{};
    std::array<ObjectStateRecord, kArrayCount> array{};

private:
    std::map<std::tuple<int32_t, int32_t, int32_t>, uint64_t> m_handles;
    uint64_t m_next = 1;
};

#pragma once
// ProgressSnapshot: the play state copied by value when progress is reported (twenty play-state
// values, two of which hold the current map's handle, the tracked quest's name and three per-slot
// values), the report objects that travel with it, and ProgressSnapshotLog, the progress queue's
// counted store of at most 100 entries. Plain data; the progress queue guards its log.
#include <cstdint>

struct ProgressSnapshot {
    static constexpr uint32_t kValueCount = 20;
    static constexpr uint32_t kTextSize = 256;
    static constexpr uint32_t kTextSlot = 16;
    static constexpr uint32_t kSlotValueCount = 3;
    // Values 10 and 11 hold the map handle's low and high words.
    static constexpr uint32_t kMapHandleValue = 10;

    uint32_t values[kValueCount];
    char text[kTextSize];
    uint32_t slotValues[kSlotValueCount];

    // Every field zero (the text slot by slot); returns the snapshot.
    static ProgressSnapshot& Clear(ProgressSnapshot& snapshot);
    uint64_t GetMapHandle() const { return uint64_t(values[kMapHandleValue]) | (uint64_t(values[kMapHandleValue + 1]) << 32); }
    void SetMapHandle(uint64_t handle)
    {
        values[kMapHandleValue] = static_cast<uint32_t>(handle);
        values[kMapHandleValue + 1] = static_cast<uint32_t>(handle >> 32);
    }
};

// What a log entry reports; destroyed through this interface when its entry is dropped.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    virtual uint32_t GetKind() const = 0;
};

struct ProgressSnapshotLog {
    static constexpr uint64_t kCapacity = 100;
    struct Entry {
        ProgressReport* report;
        ProgressSnapshot snapshot;
    };

    uint64_t count = 0;
    Entry entries[kCapacity];

    // Every entry from the second on moves one place to the front; nothing for an empty log.
    static void DropOldest(ProgressSnapshotLog& log);
    // Appends an entry (taking the report); a full log first destroys its oldest report and
    // drops that entry.
    void Append(ProgressReport* report, const ProgressSnapshot& snapshot);
    // Destroys every report and empties the log.
    void Clear();
};

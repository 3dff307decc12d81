#include "story/ProgressSnapshot.h"

#include <cstring>

ProgressSnapshot& ProgressSnapshot::Clear(ProgressSnapshot& snapshot)
{
    std::memset(snapshot.values, 0, sizeof(snapshot.values));
    for (uint32_t slot = 0; slot < kTextSize; slot += kTextSlot) {
        std::memset(snapshot.text + slot, 0, kTextSlot);
    }
    std::memset(snapshot.slotValues, 0, sizeof(snapshot.slotValues));
    return snapshot;
}

void ProgressSnapshotLog::DropOldest(ProgressSnapshotLog& log)
{
    if (log.count == 0) {
        return;
    }
    std::memmove(&log.entries[0], &log.entries[1], sizeof(Entry) * (log.count - 1));
    --log.count;
}

void ProgressSnapshotLog::Append(ProgressReport* report, const ProgressSnapshot& snapshot)
{
    if (count >= kCapacity) {
        delete entries[0].report;
        entries[0].report = nullptr;
        DropOldest(*this);
    }
    entries[count].report = report;
    entries[count].snapshot = snapshot;
    ++count;
}

void ProgressSnapshotLog::Clear()
{
    for (uint64_t i = 0; i < count; ++i) {
        delete entries[i].report;
        entries[i].report = nullptr;
    }
    count = 0;
}

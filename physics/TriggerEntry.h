#pragma once
// TriggerEntry: what a trigger source tells the volumes that overlap it, and what a trigger
// volume keeps of each source it found. Two entries name the same source when their keys A and B
// are equal. For a source made for an entity's volume group: key A is the group id, parameter 1
// the group's kind value, parameter 3 its value, key B (also parameter 4) the entity id and
// entityId the entity's placed-object layout id. A plain value.
#include <cstdint>

struct TriggerEntry {
    // Flag bits.
    static constexpr uint32_t kConfirmed = 0x1;
    static constexpr uint32_t kConfirmedBySweep = 0x2;

    uint32_t keyA = 0;
    uint32_t parameter1 = 0;
    uint32_t parameter3 = 0;
    uint32_t word = 0;
    uint32_t keyB = 0;  // parameter 4
    uint32_t entityId = 0;
    uint32_t flags = 0;

    bool SameSource(const TriggerEntry& other) const { return keyA == other.keyA && keyB == other.keyB; }
};

// A count and room for 64 entries.
struct TriggerEntryList {
    static constexpr uint32_t kCapacity = 64;

    uint32_t count = 0;
    TriggerEntry entries[kCapacity];

    // False (and nothing kept) when the list is full.
    bool Append(const TriggerEntry& entry)
    {
        if (count >= kCapacity) {
            return false;
        }
        entries[count++] = entry;
        return true;
    }
    // The entry of the same source, or null.
    const TriggerEntry* Find(const TriggerEntry& entry) const
    {
        for (uint32_t i = 0; i < count; ++i) {
            if (entries[i].SameSource(entry)) {
                return &entries[i];
            }
        }
        return nullptr;
    }
    void Clear() { count = 0; }
    // Keeps the first entry of each source, with the flags of its later duplicates ORed in.
    void MergeDuplicates()
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t k = 0;
            while (k < kept && !entries[k].SameSource(entries[i])) {
                ++k;
            }
            if (k < kept) {
                entries[k].flags |= entries[i].flags;
            } else {
                entries[kept++] = entries[i];
            }
        }
        count = kept;
    }
};

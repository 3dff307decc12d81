#pragma once
// Effect presets: numeric preset ids mapped to an effect resource path, a sound bank path and
// flags. EffectPresetResource reads the entries of one preset resource's data block (a file
// format: every offset and terminator is checked against the block, a bad entry is skipped);
// EffectPresetTable gathers up to 32 of them and answers lookups by id, the lowest slot first,
// and keeps the entries whose flags have a bit other than bit 36 (at most 32) for flag searches.
// Both are reference counted; tables come from the EffectPresetSystem's pool. Main thread.
#include <cstdint>
#include <vector>

#include "platform/core/RefCountedObject.h"

struct EffectPresetEntry {
    static constexpr uint64_t kEffectFlag = 1ull << 36;
    int32_t id = 0;
    uint64_t flags = 0;
    const char* effectPath = "";
    const char* soundPath = "";
};

class Resource;

class EffectPresetResource : public RefCountedObject {
public:
    static constexpr uint32_t kEntrySize = 32;

    // The entries of a loaded preset file, whose reference the preset resource keeps while it
    // lives; null when the file is missing or has not loaded its data.
    static EffectPresetResource* FromFile(Resource* file);

    // Reads the block (kept by the caller while the resource lives); a block too small for its
    // header or whose entry array lies outside it has no entries.
    EffectPresetResource(const uint8_t* data, uint64_t size);
    ~EffectPresetResource() override;
    const std::vector<EffectPresetEntry>& GetEntries() const { return m_entries; }
    const uint8_t* GetData() const { return m_data; }
    // Entries skipped because a path did not lie inside the block.
    uint32_t GetSkippedCount() const { return m_skipped; }

private:
    const char* PathAt(uint64_t entryAt, uint64_t field) const;

    Resource* m_file = nullptr;
    const uint8_t* m_data;
    uint64_t m_size;
    std::vector<EffectPresetEntry> m_entries;
    uint32_t m_skipped = 0;
};

class EffectPresetSystem;

class EffectPresetTable : public RefCountedObject {
public:
    static constexpr uint32_t kSlotCount = 32;
    static constexpr uint32_t kListedCapacity = 32;

    EffectPresetTable() = default;
    ~EffectPresetTable() override;

    // Takes the lowest free slot (nothing when all 32 are used) and lists the resource's flagged
    // entries; false when not added.
    bool AddResource(EffectPresetResource* resource);
    void RemoveResource(const EffectPresetResource* resource);
    // The first entry of that id, slots in index order; null when none.
    const EffectPresetEntry* FindEntry(int32_t id) const;
    // The first listed entry whose flags hold every bit of the mask; null when none.
    const EffectPresetEntry* FindListedEntry(uint64_t mask) const;
    uint32_t GetListedCount() const { return static_cast<uint32_t>(m_listed.size()); }
    uint32_t GetResourceCount() const;
    // The system whose pool the table counts against (told at the last release).
    void SetPool(EffectPresetSystem* pool) { m_pool = pool; }

protected:
    void OnFinalRelease() override;

private:
    EffectPresetSystem* m_pool = nullptr;
    std::vector<const EffectPresetEntry*> m_listed;
    EffectPresetResource* m_slots[kSlotCount] = {};
    uint64_t m_slotMask = 0;
};

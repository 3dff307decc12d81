#pragma once
// LocatorEntryList: the effect entries that an entity's locator component runs, one per row of
// data table 213 (keyed by the row's locator value), at most 256. StartLocatorEntry makes the
// entry of a row or resets the row's existing one; Stop sets an entry's two stop bits. What an
// entry plays is the effect side's. Owned by the locator component; main thread.
#include <cstdint>
#include <vector>

struct DataRow;

class LocatorEntryList {
public:
    static constexpr uint32_t kMaxEntries = 256;
    static constexpr uint32_t kLocatorTable = 213;
    // Bits of an entry's `stopBits`.
    static constexpr uint8_t kStopRequested = 0x1;
    static constexpr uint8_t kStopped = 0x2;

    struct Entry {
        int32_t locatorValue = 0;
        const DataRow* row = nullptr;
        int32_t arguments[2] = {};
        int32_t extra[2] = {};
        uint8_t stopBits = 0;
        uint32_t starts = 0;
    };

    // The running entry of a locator value and its two arguments, or null.
    Entry* Find(int32_t locatorValue, int32_t first, int32_t second);
    // Sets both stop bits of the entry; false when there is none.
    bool Stop(int32_t locatorValue, int32_t first, int32_t second);
    uint32_t GetCount() const { return static_cast<uint32_t>(m_entries.size()); }
    const Entry& GetEntry(uint32_t index) const { return m_entries[index]; }

private:
    friend Entry* StartLocatorEntry(LocatorEntryList* list, int32_t locatorValue, int32_t first, int32_t second,
                                    int32_t third, int32_t fourth, bool reuse);
    std::vector<Entry> m_entries;
};

// Looks the locator value up in data table 213 and makes the list's entry for that row, or with
// `reuse` resets the existing entry of the row (same arguments); the entry's stop bits are
// cleared. Null without a list, without the row, or when the list already holds 256 entries (a
// programming error: asserted).
LocatorEntryList::Entry* StartLocatorEntry(LocatorEntryList* list, int32_t locatorValue, int32_t first, int32_t second,
                                           int32_t third, int32_t fourth, bool reuse);

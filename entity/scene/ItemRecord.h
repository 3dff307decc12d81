#pragma once
// ItemRecord: an element of the item-record vectors (AllocatorVector<ItemRecord>): up to four
// polymorphic items and a 32-byte tail. A record owns its items; moving a record moves them into
// the new place, and a record destroys them in reverse order.
#include <cstdint>
#include <memory>

// The base of an item that a record holds.
class RecordItem {
public:
    virtual ~RecordItem() = default;
};

struct ItemRecord {
    static constexpr uint32_t kMaxItems = 4;

    ItemRecord() = default;
    ItemRecord(ItemRecord&& other) noexcept = default;
    ItemRecord& operator=(ItemRecord&& other) noexcept = default;
    ~ItemRecord() { Clear(); }

    // False when the record is full (the item is then destroyed).
    bool Add(std::unique_ptr<RecordItem> item)
    {
        if (count >= kMaxItems) {
            return false;
        }
        items[count++] = std::move(item);
        return true;
    }
    // Destroys the items, the last first.
    void Clear()
    {
        while (count > 0) {
            items[--count].reset();
        }
    }

    uint32_t count = 0;
    std::unique_ptr<RecordItem> items[kMaxItems];
    uint8_t tail[32] = {};
};

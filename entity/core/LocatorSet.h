#pragma once
// LocatorSet: the named points of an entity. Each record binds a locator id (a row id of data
// table 213) to a bone of a skeleton source with a local offset and rotation, and caches two
// transforms computed from the source's bones (A: posed, with the raise by height; B: the
// second bone query), each at most once until the masks are cleared (once a frame). The map from
// table row position to record slot has 456 entries; slots are bytes with 255 meaning none, so
// a set holds at most 255 records. Records live in storage from the locator manager's record
// heap (plain new without one). One thread at a time (lookups write the cache).
#include <cstdint>

#include "platform/core/Matrix44.h"
#include "platform/core/Vector3.h"

class Allocator;
class Entity;
class LocatorSkeletonSource;

struct LocatorRecord {
    const LocatorSkeletonSource* source = nullptr;
    int32_t locatorId = 0;
    int32_t bone = -1;
    uint8_t raiseByHeight = 0;
    Vector3 offset;
    Vector3 rotation;
    Matrix44 transformA;
    Matrix44 localRotation;
    Vector3 position;
    Matrix44 transformB;

    // The bone is looked up by name in the source (-1 without one or without the bone); the
    // local rotation is built from the rotation.
    void Initialize(const LocatorSkeletonSource* source, int32_t locatorId, const char* boneName,
                    const Vector3& offset, const Vector3& rotation, uint8_t raiseByHeight);
};

class LocatorSet {
public:
    static constexpr uint32_t kRowSlots = 456;
    static constexpr uint32_t kMaxRecords = 255;
    static constexpr uint8_t kNoSlot = 255;
    static constexpr uint32_t kLocatorTable = 213;

    LocatorSet();
    ~LocatorSet() { Clear(); }
    LocatorSet(const LocatorSet&) = delete;
    LocatorSet& operator=(const LocatorSet&) = delete;

    void SetOwner(Entity* owner) { m_owner = owner; }
    Entity* GetOwner() const { return m_owner; }
    // Storage of later growth comes from this allocator (null: plain new).
    void SetAllocator(Allocator* allocator) { m_allocator = allocator; }

    // Appends a record for the locator, or overwrites the slot the locator already has. False
    // when the id has no row in table 213, its row position has no map entry or the set is full.
    bool Add(int32_t locatorId, const LocatorSkeletonSource* source, const char* boneName, const Vector3& offset,
             const Vector3& rotation);
    // Appends {source, id, bone, zero offset, identity rotation}, or overwrites the locator's
    // record when `replace` is set and it has one.
    bool AddOrReplace(int32_t locatorId, const LocatorSkeletonSource* source, int32_t bone, bool replace);
    // The record with transform A current; null when absent.
    LocatorRecord* Find(int32_t locatorId);
    // The record with transform B current; null when absent.
    LocatorRecord* FindWithTransformB(int32_t locatorId);
    void ComputeTransformA(uint32_t slot);
    void ComputeTransformB(uint32_t slot);
    // Removes the locator's record when its source and bone match: the last record moves into
    // its slot. False when nothing was removed.
    bool Remove(int32_t locatorId, const LocatorSkeletonSource* source, int32_t bone);
    // Copies every record, the map and both masks of `other`; every record takes `source`.
    void Assign(const LocatorSet& other, const LocatorSkeletonSource* source);
    // Room for at least `count` records.
    bool Reserve(uint32_t count);
    // Drops every record, keeping the storage.
    void Reset();
    // Drops every record and frees the storage.
    void Clear();
    // Forget the computed transforms (the per-frame reset).
    void ClearComputed();

    uint32_t GetCount() const { return m_count; }
    const LocatorRecord* GetRecord(uint32_t slot) const { return slot < m_count ? &m_records[slot] : nullptr; }
    bool IsTransformAReady(uint32_t slot) const { return slot < 256 && ((m_readyA[slot >> 6] >> (slot & 63)) & 1) != 0; }
    bool IsTransformBReady(uint32_t slot) const { return slot < 256 && ((m_readyB[slot >> 6] >> (slot & 63)) & 1) != 0; }
    // The slot of a row position (kNoSlot for a position of 456 or more).
    uint8_t GetSlotOfRow(uint32_t rowIndex) const { return rowIndex < kRowSlots ? m_slotByRow[rowIndex] : kNoSlot; }

private:
    // The row position and raise byte of a locator id; false when the id has no usable row.
    static bool LookUpRow(int32_t locatorId, uint32_t* rowIndex, uint8_t* raise);
    // The record slot of a locator; -1 when absent.
    int32_t FindSlot(int32_t locatorId) const;
    void ClearBits(uint32_t slot);
    LocatorRecord* AppendSlot();

    Entity* m_owner = nullptr;
    Allocator* m_allocator = nullptr;
    LocatorRecord* m_records = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint8_t m_slotByRow[kRowSlots];
    uint64_t m_readyA[4] = {};
    uint64_t m_readyB[4] = {};
};

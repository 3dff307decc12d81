#include "entity/core/LocatorSet.h"

#include <cstring>
#include <new>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "platform/memory/Allocator.h"
#include "render/LocatorSkeletonSource.h"

namespace locator_set {

void FromEuler(Matrix44* out, const Vector3& angles)
{
    const float a[3] = {angles.x, angles.y, angles.z};
    Matrix44::FromEulerAngles(out, a);
}

}  // namespace locator_set

void LocatorRecord::Initialize(const LocatorSkeletonSource* from, int32_t id, const char* boneName,
                               const Vector3& at, const Vector3& angles, uint8_t raise)
{
    source = from;
    locatorId = id;
    bone = from != nullptr && boneName != nullptr ? from->FindBoneIndex(boneName) : -1;
    raiseByHeight = raise;
    offset = at;
    rotation = angles;
    position = at;
    locator_set::FromEuler(&localRotation, angles);
    transformA = Matrix44::Identity();
    transformB = Matrix44::Identity();
}

LocatorSet::LocatorSet()
{
    std::memset(m_slotByRow, kNoSlot, sizeof(m_slotByRow));
}

bool LocatorSet::LookUpRow(int32_t locatorId, uint32_t* rowIndex, uint8_t* raise)
{
    const DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(kLocatorTable) : nullptr;
    const DataRow* row = table != nullptr && table->IsUsable() ? table->FindRow(static_cast<uint32_t>(locatorId)) : nullptr;
    uint32_t position = 0;
    if (row == nullptr || !table->GetRowIndex(row, &position)) {
        return false;
    }
    // A row past the map has no slot to keep: such a locator cannot be found.
    if (position >= kRowSlots) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(row->GetData());
    const uint8_t* end = table->Bytes() + table->ByteSize();
    *raise = bytes != nullptr && bytes + 13 < end ? bytes[13] : 0;
    *rowIndex = position;
    return true;
}

void LocatorSet::ClearBits(uint32_t slot)
{
    if (slot < 256) {
        m_readyA[slot >> 6] &= ~(1ull << (slot & 63));
        m_readyB[slot >> 6] &= ~(1ull << (slot & 63));
    }
}

bool LocatorSet::Reserve(uint32_t count)
{
    if (count <= m_capacity) {
        return true;
    }
    const uint64_t bytes = sizeof(LocatorRecord) * static_cast<uint64_t>(count);
    void* memory = m_allocator != nullptr ? m_allocator->Allocate(bytes, alignof(LocatorRecord), nullptr)
                                          : ::operator new(bytes, std::align_val_t{alignof(LocatorRecord)}, std::nothrow);
    if (memory == nullptr) {
        return false;
    }
    auto* records = static_cast<LocatorRecord*>(memory);
    for (uint32_t i = 0; i < m_count; ++i) {
        new (&records[i]) LocatorRecord(m_records[i]);
    }
    LocatorRecord* old = m_records;
    const uint32_t oldCapacity = m_capacity;
    m_records = records;
    m_capacity = count;
    if (old != nullptr) {
        if (m_allocator != nullptr) {
            m_allocator->Free(old, sizeof(LocatorRecord) * static_cast<uint64_t>(oldCapacity));
        } else {
            ::operator delete(old, std::align_val_t{alignof(LocatorRecord)});
        }
    }
    return true;
}

LocatorRecord* LocatorSet::AppendSlot()
{
    // Slot numbers are bytes and 255 marks a row without a locator: a 256th record would be
    // unreachable and mistaken for "none".
    if (m_count >= kMaxRecords) {
        return nullptr;
    }
    if (m_count == m_capacity && !Reserve(m_capacity < 4 ? 4 : m_capacity * 2)) {
        return nullptr;
    }
    LocatorRecord* record = new (&m_records[m_count]) LocatorRecord();
    ++m_count;
    return record;
}

bool LocatorSet::Add(int32_t locatorId, const LocatorSkeletonSource* source, const char* boneName,
                     const Vector3& offset, const Vector3& rotation)
{
    uint32_t row = 0;
    uint8_t raise = 0;
    if (!LookUpRow(locatorId, &row, &raise)) {
        return false;
    }
    uint32_t slot = m_slotByRow[row];
    LocatorRecord* record = nullptr;
    if (slot != kNoSlot) {
        record = &m_records[slot];
    } else {
        record = AppendSlot();
        if (record == nullptr) {
            return false;
        }
        slot = m_count - 1;
        m_slotByRow[row] = static_cast<uint8_t>(slot);
    }
    record->Initialize(source, locatorId, boneName, offset, rotation, raise);
    ClearBits(slot);
    return true;
}

bool LocatorSet::AddOrReplace(int32_t locatorId, const LocatorSkeletonSource* source, int32_t bone, bool replace)
{
    uint32_t row = 0;
    uint8_t raise = 0;
    if (!LookUpRow(locatorId, &row, &raise)) {
        return false;
    }
    uint32_t slot = m_slotByRow[row];
    LocatorRecord* record = nullptr;
    if (replace && slot != kNoSlot) {
        record = &m_records[slot];
    } else {
        record = AppendSlot();
        if (record == nullptr) {
            return false;
        }
        slot = m_count - 1;
        m_slotByRow[row] = static_cast<uint8_t>(slot);
    }
    record->Initialize(nullptr, locatorId, nullptr, Vector3{}, Vector3{}, raise);
    record->source = source;
    record->bone = bone;
    ClearBits(slot);
    return true;
}

void LocatorSet::ComputeTransformA(uint32_t slot)
{
    if (slot >= m_count || IsTransformAReady(slot)) {
        return;
    }
    LocatorRecord& record = m_records[slot];
    Matrix44 bone = Matrix44::Identity();
    if (record.source == nullptr || record.bone == -1 || !record.source->GetBoneTransformA(record.bone, &bone)) {
        bone = Matrix44::Identity();
    }
    record.position = record.offset;
    if (record.raiseByHeight != 0 && record.source != nullptr) {
        record.position.y = record.source->GetHeight() + record.offset.y;
    }
    Matrix44 local = record.localRotation;
    local.SetTranslation(record.position);
    Matrix44::MultiplyAffineInto(&record.transformA, local, bone);
    m_readyA[slot >> 6] |= 1ull << (slot & 63);
}

void LocatorSet::ComputeTransformB(uint32_t slot)
{
    if (slot >= m_count || IsTransformBReady(slot)) {
        return;
    }
    LocatorRecord& record = m_records[slot];
    Matrix44 bone = Matrix44::Identity();
    if (record.source == nullptr || record.bone == -1 || !record.source->GetBoneTransformB(record.bone, &bone)) {
        bone = Matrix44::Identity();
    }
    Matrix44 local = record.localRotation;
    local.SetTranslation(record.offset);
    Matrix44::MultiplyAffineInto(&record.transformB, local, bone);
    m_readyB[slot >> 6] |= 1ull << (slot & 63);
}

int32_t LocatorSet::FindSlot(int32_t locatorId) const
{
    uint32_t row = 0;
    uint8_t raise = 0;
    if (m_count == 0 || !LookUpRow(locatorId, &row, &raise)) {
        return -1;
    }
    const uint8_t slot = m_slotByRow[row];
    return slot == kNoSlot || slot >= m_count ? -1 : slot;
}

LocatorRecord* LocatorSet::Find(int32_t locatorId)
{
    const int32_t slot = FindSlot(locatorId);
    if (slot < 0) {
        return nullptr;
    }
    ComputeTransformA(static_cast<uint32_t>(slot));
    return &m_records[slot];
}

LocatorRecord* LocatorSet::FindWithTransformB(int32_t locatorId)
{
    const int32_t slot = FindSlot(locatorId);
    if (slot < 0) {
        return nullptr;
    }
    ComputeTransformB(static_cast<uint32_t>(slot));
    return &m_records[slot];
}

bool LocatorSet::Remove(int32_t locatorId, const LocatorSkeletonSource* source, int32_t bone)
{
    uint32_t row = 0;
    uint8_t raise = 0;
    if (!LookUpRow(locatorId, &row, &raise)) {
        return false;
    }
    const uint8_t slot = m_slotByRow[row];
    if (slot == kNoSlot || slot >= m_count || m_records[slot].source != source || m_records[slot].bone != bone) {
        return false;
    }
    const uint32_t last = m_count - 1;
    m_slotByRow[row] = kNoSlot;
    ClearBits(slot);
    if (slot != last) {
        m_records[slot] = m_records[last];
        uint32_t movedRow = 0;
        if (LookUpRow(m_records[slot].locatorId, &movedRow, &raise)) {
            m_slotByRow[movedRow] = slot;
        }
        ClearBits(last);
    }
    m_records[last].~LocatorRecord();
    --m_count;
    return true;
}

void LocatorSet::Assign(const LocatorSet& other, const LocatorSkeletonSource* source)
{
    if (&other == this) {
        return;
    }
    Reset();
    if (!Reserve(other.m_count)) {
        return;
    }
    for (uint32_t i = 0; i < other.m_count; ++i) {
        LocatorRecord* record = new (&m_records[i]) LocatorRecord(other.m_records[i]);
        record->source = source;
    }
    m_count = other.m_count;
    std::memcpy(m_slotByRow, other.m_slotByRow, sizeof(m_slotByRow));
    std::memcpy(m_readyA, other.m_readyA, sizeof(m_readyA));
    std::memcpy(m_readyB, other.m_readyB, sizeof(m_readyB));
}

void LocatorSet::Reset()
{
    for (uint32_t i = 0; i < m_count; ++i) {
        m_records[i].~LocatorRecord();
    }
    m_count = 0;
    std::memset(m_slotByRow, kNoSlot, sizeof(m_slotByRow));
    ClearComputed();
}

void LocatorSet::Clear()
{
    Reset();
    if (m_records != nullptr) {
        if (m_allocator != nullptr) {
            m_allocator->Free(m_records, sizeof(LocatorRecord) * static_cast<uint64_t>(m_capacity));
        } else {
            ::operator delete(m_records, std::align_val_t{alignof(LocatorRecord)});
        }
    }
    m_records = nullptr;
    m_capacity = 0;
}

void LocatorSet::ClearComputed()
{
    std::memset(m_readyA, 0, sizeof(m_readyA));
    std::memset(m_readyB, 0, sizeof(m_readyB));
}

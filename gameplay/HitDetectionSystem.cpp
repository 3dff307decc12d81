#include "gameplay/HitDetectionSystem.h"

#include <algorithm>
#include <atomic>

#include "data/tables/DataRow.h"
#include "platform/core/Result.h"

HitDetectionSystem* g_hitDetectionSystem = nullptr;

namespace hit_detection {

// An attack row's column (32-bit) and byte, 0 for a row without data.
uint32_t AttackColumn(const DataRow* row, uint32_t column)
{
    const auto* data = row != nullptr ? static_cast<const uint32_t*>(row->GetData()) : nullptr;
    return data != nullptr ? data[column] : 0;
}
uint8_t AttackByte(const DataRow* row, uint32_t offset)
{
    const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    return data != nullptr ? data[offset] : 0;
}

constexpr uint32_t kSourceModeColumn = 32;
constexpr uint32_t kExclusiveTargetByte = 253;
constexpr uint32_t kNoCategory29Byte = 257;

std::atomic<AttackerTargetSource> g_attackerTargetSource{nullptr};

}  // namespace hit_detection

void SetAttackerTargetSource(AttackerTargetSource source)
{
    hit_detection::g_attackerTargetSource.store(source, std::memory_order_release);
}

HitDetectionSystem::~HitDetectionSystem()
{
    g_hitDetectionSystem = nullptr;
}

AttackVolume* HitDetectionSystem::CreateAttack(const WeaponStats& stats, uint32_t attackRowId, uint32_t actionId)
{
    // The volume first: an attack that cannot be made takes no slot number with it.
    AttackVolume* volume = m_pool.Create();
    if (volume == nullptr) {
        ReportResult("", nullptr, ResultCode(0x96020000), kLevelError);
        return nullptr;
    }
    uint32_t slot = 0;
    while (slot < kSlotCount && m_slotsInUse.test(slot)) {
        ++slot;
    }
    if (slot == kSlotCount) {
        slot = 0;
    } else {
        m_slotsInUse.set(slot);
    }
    volume->slotNumber = slot;
    volume->data.stats = stats;
    volume->data.stats.extraIdCount = std::min<uint64_t>(stats.extraIdCount, WeaponStats::kMaxExtraIds);
    volume->data.SetRow(attackRowId, actionId);
    volume->attackerId = stats.attackerId;
    const DataRow* row = volume->data.GetRow();
    if (hit_detection::AttackByte(row, hit_detection::kExclusiveTargetByte) != 0) {
        if (AttackerTargetSource source = hit_detection::g_attackerTargetSource.load(std::memory_order_acquire)) {
            volume->exclusiveTargetId = source(stats.attackerId);
        }
    }
    if ((stats.flags & WeaponStats::kPlayerCharacter) != 0 && hit_detection::AttackByte(row, hit_detection::kNoCategory29Byte) == 0 &&
        hit_detection::AttackColumn(row, hit_detection::kSourceModeColumn) == 1) {
        volume->flags |= AttackVolume::kMayTestCategory29;
    }
    m_live.push_back(volume);
    return volume;
}

void HitDetectionSystem::RemoveAttack(AttackVolume* volume)
{
    const auto found = std::find(m_live.begin(), m_live.end(), volume);
    if (volume == nullptr || found == m_live.end()) {
        return;
    }
    m_live.erase(found);
    if (volume->slotNumber < kSlotCount) {
        m_removedSlots.set(volume->slotNumber);
    }
    volume->DetachAllBodies();
}

void HitDetectionSystem::RecycleRemovedSlots()
{
    m_slotsInUse &= ~m_removedSlots;
    m_removedSlots.reset();
}

#include "gameplay/AttackVolume.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "gameplay/EquippedItems.h"
#include "gameplay/HitDetectionSystem.h"
#include "physics/CollisionBody.h"

namespace attack_volume {

constexpr uint32_t kAttackTable = 32;

std::atomic<uint32_t> g_serial{0};

// The next serial of the program-wide counter; 0 is never handed out.
uint32_t NextSerial()
{
    uint32_t serial = g_serial.fetch_add(1, std::memory_order_relaxed) + 1;
    while (serial == 0) {
        serial = g_serial.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    return serial;
}

}  // namespace attack_volume

void AttackData::SetRow(uint32_t rowIdValue, uint32_t actionIdValue)
{
    const DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(attack_volume::kAttackTable) : nullptr;
    base = table != nullptr && table->IsUsable() ? table->FindRowByPair(rowIdValue, 0) : nullptr;
    rowId = rowIdValue;
    actionId = actionIdValue;
    if (serial == 0) {
        serial = attack_volume::NextSerial();
    }
}

bool AttackVolume::AttachBody(CollisionBody* body, uint32_t tag, uint32_t bindId)
{
    if (body == nullptr || m_bodies.size() >= kMaxBodies) {
        return false;
    }
    if (m_pool != nullptr ? !m_pool->ClaimBody(body, this)
                          : std::any_of(m_bodies.begin(), m_bodies.end(), [body](const Body& b) { return b.body == body; })) {
        return false;
    }
    body->SetLayerEnabled(0, true);
    if (data.rowId == kStompAttackRow && (data.stats.flags & WeaponStats::kPlayerCharacter) != 0) {
        body->SetScale(IsItemEquipped(kStompItem) ? kStompItemScale : 1.0f);
    }
    m_bodies.push_back(Body{body, tag, bindId});
    return true;
}

bool AttackVolume::DetachBody(CollisionBody* body)
{
    const auto found = std::find_if(m_bodies.begin(), m_bodies.end(), [body](const Body& b) { return b.body == body; });
    if (body == nullptr || found == m_bodies.end()) {
        return false;
    }
    if (m_pool != nullptr) {
        m_pool->ReleaseBody(body);
    }
    body->SetLayerEnabled(0, false);
    m_bodies.erase(found);
    return true;
}

void AttackVolume::DetachAllBodies()
{
    while (!m_bodies.empty()) {
        DetachBody(m_bodies.front().body);
    }
}

uint32_t AttackVolume::DetachBound(uint32_t bindId)
{
    uint32_t detached = 0;
    for (size_t i = 0; i < m_bodies.size();) {
        if (m_bodies[i].bindId == bindId) {
            DetachBody(m_bodies[i].body);
            ++detached;
        } else {
            ++i;
        }
    }
    return detached;
}

void AttackVolume::Destroy()
{
    if (g_hitDetectionSystem != nullptr) {
        g_hitDetectionSystem->RemoveAttack(this);
    }
    DetachAllBodies();
    if (m_pool != nullptr) {
        m_pool->Free(this);
    } else {
        delete this;
    }
}

AttackVolumePool::~AttackVolumePool()
{
    for (AttackVolume* volume : m_live) {
        delete volume;
    }
}

AttackVolume* AttackVolumePool::Create()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_live.size() >= m_capacity) {
        return nullptr;
    }
    auto* volume = new (std::nothrow) AttackVolume(this);
    if (volume != nullptr) {
        m_live.insert(volume);
    }
    return volume;
}

uint32_t AttackVolumePool::GetLiveCount() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<uint32_t>(m_live.size());
}

AttackVolume* AttackVolumePool::FindBodyAttack(const CollisionBody* body) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_bodyOwners.find(body);
    return found != m_bodyOwners.end() ? found->second : nullptr;
}

bool AttackVolumePool::ClaimBody(CollisionBody* body, AttackVolume* volume)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_bodyOwners.emplace(body, volume).second;
}

void AttackVolumePool::ReleaseBody(const CollisionBody* body)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_bodyOwners.erase(body);
}

void AttackVolumePool::Free(AttackVolume* volume)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_live.erase(volume);
    }
    delete volume;
}

#include "entity/core/DestructibleComponent.h"

#include <algorithm>
#include <cstring>

#include "data/tables/DataRow.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/OriginRows.h"
#include "gameplay/AttackVolume.h"
#include "gameplay/PlayerController.h"
#include "online/OnlineServices.h"
#include "story/PlayerStats.h"
#include "story/ProgressQueue.h"

namespace {

uint32_t WordAt(const DataRow* row, uint32_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(row->GetData()) + at, sizeof(value));
    return value;
}

// The list of a row whose {offset, count} pair stands at `pairAt`, bounded by the table's bytes
// (a damaged row reads as an empty list).
DataRowList BoundedList(uint32_t tableId, const DataRow* row, uint32_t pairAt, uint32_t itemSize)
{
    const DataTable* table = FindUsableTable(tableId);
    return row != nullptr && table != nullptr ? row->GetList(pairAt, itemSize, *table) : DataRowList{};
}

bool StageHoldsKind(uint32_t kindsRowId, uint32_t kind)
{
    const DataRowList kinds =
        BoundedList(DestructibleComponent::kStageKindsTable,
                    FindTableRow(DestructibleComponent::kStageKindsTable, kindsRowId), 4, 4);
    for (uint32_t i = 0; i < kinds.count; ++i) {
        if (kinds.WordAt(i) == kind) {
            return true;
        }
    }
    return false;
}

}  // namespace

void DestructibleComponent::SetDurabilityRow(const DataRow* row)
{
    m_durabilityRow = row != nullptr && row->GetData() != nullptr ? row : nullptr;
    durability = m_durabilityRow != nullptr ? static_cast<int32_t>(WordAt(m_durabilityRow, 4)) : 0;
}

bool DestructibleComponent::ApplyHit(const AttackVolume& attack)
{
    if (!m_hitHistory.Test(attack, nullptr, false)) {
        return false;
    }
    const DataRow* attackRow = attack.data.GetRow();
    if (m_durabilityRow == nullptr || attackRow == nullptr || attackRow->GetData() == nullptr) {
        return true;
    }
    ApplyDamage(ComputeDamage(attack), WordAt(attackRow, kAttackKindAt), IsPlayersCharacter(attack.attackerId));
    return true;
}

int32_t DestructibleComponent::ComputeDamage(const AttackVolume& attack)
{
    const DataRow* row = attack.data.GetRow();
    if (row == nullptr || row->GetData() == nullptr) {
        return 0;
    }
    if (static_cast<const uint8_t*>(row->GetData())[kAttackBreakByte] != 0) {
        return kBreakAtOnceDamage;
    }
    int64_t base = 100;
    if ((attack.flags & 1) != 0) {
        base = int64_t(GetPlayerLevelStat()) + int64_t(SumEquipmentStat());
    }
    const int64_t product = base * static_cast<int32_t>(WordAt(row, kAttackFactorAt));
    return product >= 10000 ? static_cast<int32_t>(product / 100) : 100;
}

void DestructibleComponent::ApplyDamage(int32_t damage, uint32_t damageKind, bool byPlayer)
{
    if (damage == 0 || durability == 0) {
        return;
    }
    const uint32_t entityId = GetEntity() != nullptr ? GetEntity()->GetId() : 0;
    for (uint64_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->OnHit(entityId, damageKind);
    }
    int32_t hit = std::min(damage, durability);
    uint32_t reached = 0;
    bool fade = false;
    const DataRowList stages = BoundedList(kDurabilityTable, m_durabilityRow, 8, 8);
    for (uint32_t j = 0; j < stages.count; ++j) {
        const uint32_t stage = j + kFirstStage;
        if (damageKind == lastKind && stageReached >= stage) {
            continue;
        }
        int32_t threshold;
        uint32_t kindsRowId;
        std::memcpy(&threshold, stages.items + size_t(j) * stages.itemSize, 4);
        std::memcpy(&kindsRowId, stages.items + size_t(j) * stages.itemSize + 4, 4);
        if (!StageHoldsKind(kindsRowId, damageKind)) {
            continue;
        }
        const DataRow* kindRow = FindTableRow(kDamageKindTable, damageKind);
        fade = kindRow != nullptr && static_cast<const uint8_t*>(kindRow->GetData())[4] != 0;
        durability -= hit;
        if (threshold >= durability) {
            reached = stage;
            hit = 0;
            continue;
        }
        if (reached == 0) {
            // Damaged, no stage yet: the model set plays the action of the variant it shows.
            lastKind = damageKind;
            ModelSetComponent* modelSet = GetEntity() != nullptr ? GetEntity()->Get<ModelSetComponent>() : nullptr;
            if (ModelSetComponent::VariantGroup* group = modelSet != nullptr ? modelSet->GetGroup(0) : nullptr) {
                modelSet->PlayVariantAction(group->current);
            }
            return;
        }
        break;
    }
    if (reached == 0) {
        return;
    }
    stageReached = static_cast<uint8_t>(reached);
    lastKind = damageKind;
    SwitchVariant(reached, fade);
    for (uint64_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->OnStage(entityId, damageKind, reached);
    }
    ReportStage(byPlayer);
}

void DestructibleComponent::SwitchVariant(uint32_t stage, bool fade)
{
    ModelSetComponent* modelSet = GetEntity() != nullptr ? GetEntity()->Get<ModelSetComponent>() : nullptr;
    if (modelSet == nullptr) {
        return;
    }
    if (fade) {
        modelSet->SetVariantFade(static_cast<int32_t>(stage), 1.0f);
    } else {
        modelSet->SetVariant(static_cast<int32_t>(stage));
    }
}

void DestructibleComponent::ReportStage(bool byPlayer)
{
    if (OnlineServices::Get() == nullptr || g_progressQueue == nullptr) {
        return;
    }
    g_progressQueue->Report(new DestructionReport(byPlayer));
}

bool DestructibleComponent::AddListener(DestructibleListener* listener)
{
    if (listener == nullptr || m_listenerCount >= kMaxListeners ||
        std::find(m_listeners, m_listeners + m_listenerCount, listener) != m_listeners + m_listenerCount) {
        return false;
    }
    m_listeners[m_listenerCount++] = listener;
    return true;
}

void DestructibleComponent::RemoveListener(DestructibleListener* listener)
{
    auto* end = m_listeners + m_listenerCount;
    auto* found = std::find(m_listeners, end, listener);
    if (found == end) {
        return;
    }
    std::move(found + 1, end, found);
    m_listeners[--m_listenerCount] = nullptr;
}

void DestructibleComponent::Update(const DeltaTimer&)
{
    if (breakRequested != 0) {
        ApplyDamage(kBreakerDamage, 1, false);
        breakRequested = 0;
    }
}

void DestructibleComponentManager::UpdatePhase(DeltaTimer& timer)
{
    for (Component* component : GetLiveList()) {
        ComponentAs<DestructibleComponent>(component)->Update(ScaledForEntity(timer, *component));
    }
}

// Setting a character up from its variant row (foot contacts, model-node value targets), its
// placement at a spawn path, what its entity links tell it, and status hits on itself.
#include <cmath>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/core/RigidBodyComponent.h"
#include "entity/util/AngleMath.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/StatusEffectRequest.h"
#include "gameplay/WeaponStats.h"
#include "platform/scene/SceneNode.h"
#include "render/ModelInstance.h"
#include "render/RenderModelComponent.h"
#include "world/PlacedObjectRegistry.h"

namespace character_setup {

constexpr uint32_t kFootSetTable = 281;
constexpr uint32_t kFootSetListPair = 4;  // columns 1 (offset) and 2 (count)
constexpr uint32_t kFootSetScaleColumn = 3;
constexpr uint32_t kModelScaleColumn = 16;
constexpr uint32_t kNodeTargetTable = 764;
constexpr uint32_t kNodeNameListColumn = 1;
constexpr uint32_t kNodeNameCountColumn = 2;
constexpr float kSpawnPathDrop = 0.5f;

Entity* SelfEntity(const CharacterComponent& character)
{
    return character.GetEntity() != nullptr ? character.GetEntity() : character.selfEntity;
}

}  // namespace character_setup

using namespace character_setup;

void CharacterComponent::AddFootContacts(uint32_t rowId, uint32_t profileId, float scale)
{
    footContactRowId = rowId;
    effectScale = scale;
    Entity* entity = SelfEntity(*this);
    const DataTable* table = FindUsableTable(kFootSetTable);
    const DataRow* row = table != nullptr && rowId != 0 ? table->FindRow(rowId) : nullptr;
    LocatorComponent* locators = entity != nullptr ? entity->Get<LocatorComponent>() : nullptr;
    if (row == nullptr || locators == nullptr) {
        return;
    }
    const float modelScale = objectRow != nullptr ? RowFloat(objectRow, kModelScaleColumn) : 1.0f;
    const SceneNode* node = entity->GetSceneNode();
    const DataRowList list = row->GetList(kFootSetListPair, 4, *table);
    for (uint32_t i = 0; i < list.count && footContactCount < kMaxFootContacts; ++i) {
        FootContact& contact = footContacts[footContactCount++];
        contact = FootContact{};
        contact.owner = this;
        contact.locators = locators;
        contact.locatorId = static_cast<int32_t>(list.WordAt(i));
        contact.profileId = profileId;
        contact.scale = modelScale * RowFloat(row, kFootSetScaleColumn);
        contact.entityScale = node != nullptr ? node->GetScale() : 1.0f;
        contact.surfaceValue = -1.0f;
        // The first touch-down after the set-up makes no step.
        contact.suppressStep = 1;
    }
}

void CharacterComponent::BuildNodeValueTargets(uint32_t rowId)
{
    const Entity* entity = SelfEntity(*this);
    nodeValueFade.Bind(this, model, entity != nullptr ? entity->GetId() : 0);
    const DataTable* table = FindUsableTable(kNodeTargetTable);
    const DataRow* row = table != nullptr && rowId != 0 ? table->FindRow(rowId) : nullptr;
    if (row == nullptr || model == nullptr) {
        return;
    }
    const uint32_t listAt = RowWord(row, kNodeNameListColumn);
    const uint32_t count = RowWord(row, kNodeNameCountColumn);
    // The count comes from the table: a list past the row's bytes reads as empty names, and the
    // fade takes only as many targets as it has room for.
    for (uint32_t i = 0; i < count && nodeValueFade.targetCount < NodeValueFade::kMaxTargets; ++i) {
        const char* name = row->GetText(listAt + 4 * i, *table);
        if (name[0] == '\0') {
            continue;
        }
        for (RenderModelComponent* render : model->GetModels()) {
            ModelInstance* instance = render != nullptr ? render->GetInstance() : nullptr;
            uint32_t node = 0;
            if (instance != nullptr && instance->FindNodeIndexByName(name, &node)) {
                nodeValueFade.AddTarget(instance, node);
            }
        }
    }
}

bool CharacterComponent::PlaceAtSpawnPath()
{
    const Entity* entity = SelfEntity(*this);
    const PlacedObjectPart* part = entity != nullptr && g_placedObjectRegistry != nullptr
                                       ? g_placedObjectRegistry->FindPartChecked(entity->layoutId)
                                       : nullptr;
    if (part == nullptr) {
        return false;
    }
    const uint32_t originKind = entity->GetOriginId() >> 24;
    const bool spawned = (originKind == 1 && part->isCharacterSpawn) || (originKind == 2 && part->isObjectSpawn);
    if (!spawned) {
        return false;
    }
    const SpawnPathAccess& spawn = part->spawnPaths[PlacedSpawnAccessorTest(entity->GetOriginId())
                                                        ? PlacedObjectPart::kCharacterSpawnAccess
                                                        : PlacedObjectPart::kObjectSpawnAccess];
    if (spawn.pathId == 0) {
        return false;
    }
    flags |= kSpawnPathHold;
    SetCollisionDisableReason(true, kSpawnPathReason);
    const PlacedPathStart* start = g_placedObjectRegistry->FindPathStart(spawn.layer, spawn.pathId);
    if (start == nullptr) {
        return true;
    }
    const float startYaw = start->rotation[1];
    const float c = std::cos(startYaw);
    const float s = std::sin(startYaw);
    WorldPosition position = start->position;
    position.local.x += c * spawn.offset[0] + s * spawn.offset[2];
    position.local.z += c * spawn.offset[2] - s * spawn.offset[0];
    position.local.y -= kSpawnPathDrop;
    const float spawnYaw = spawn.rotation[1];
    const float yaw = spawnYaw != 0.0f ? WrapAngle(spawnYaw + startYaw) : startYaw;
    SetMoveTarget(position, yaw, 1, 0);
    return true;
}

void CharacterLinkListener::OnLinkNotified(EntityId entity)
{
    m_owner->OnLinkNotified(entity);
}

void CharacterLinkListener::OnLinkNotifiedAgain(EntityId entity)
{
    m_owner->OnLinkNotifiedAgain(entity);
}

void CharacterComponent::OnLinkNotified(EntityId id)
{
    if (model == nullptr || id == 0 || id != model->GetChildEntityId(0) || g_entityManager == nullptr) {
        return;
    }
    Entity* linked = g_entityManager->FindEntity(id);
    if (auto* bodies = linked != nullptr ? linked->Get<RigidBodyComponent>() : nullptr) {
        bodies->RemoveAllBodies();
    }
}

void CharacterComponent::OnLinkNotifiedAgain(EntityId id)
{
    if (model == nullptr || id == 0) {
        return;
    }
    for (uint32_t slot = 0; slot < 2; ++slot) {
        if (id == model->GetChildEntityId(slot)) {
            nodeReactions.ResetTimedEntry(slot);
            return;
        }
    }
}

void CharacterComponent::ApplyHitRecord(const WeaponStats& record, uint32_t value, uint32_t statusId, float amount)
{
    if (battleParameters == nullptr) {
        return;
    }
    StatusEffectRequest request;
    request.applier = record;
    request.callerValue = value;
    request.statusId = statusId;
    request.duration = amount;
    const Entity* entity = SelfEntity(*this);
    battleParameters->ApplyStatusEffectFromRecord(entity != nullptr ? entity->GetId() : 0, request);
}

void CharacterComponent::ApplyWeaponHit(uint32_t value, uint32_t statusId, float amount)
{
    WeaponStats stats;
    if (attachment != nullptr) {
        attachment->GetWeaponStats(&stats);
    }
    ApplyHitRecord(stats, value, statusId, amount);
}

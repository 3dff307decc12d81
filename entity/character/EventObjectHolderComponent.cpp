#include "entity/character/EventObjectHolderComponent.h"

#include "data/tables/DataRow.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/OriginRows.h"
#include "story/EntityEventObjectManager.h"
#include "story/GameEvent.h"

namespace {

constexpr uint32_t kModelLinkTable = 532;
// Words of the rows read here: the model row names its table 532 row, which names the event
// object's definition; a character row names it directly.
constexpr uint32_t kModelRowLinkWord = 25;
constexpr uint32_t kLinkRowDefinitionWord = 26;
constexpr uint32_t kCharacterRowDefinitionWord = 23;

uint32_t DefinitionFromModel(const Entity* entity)
{
    const ModelComponent* model = entity != nullptr ? entity->Get<ModelComponent>() : nullptr;
    const ModelComponentData* data = model != nullptr ? model->GetData() : nullptr;
    const DataRow* modelRow = data != nullptr ? data->appearanceRow : nullptr;
    const uint32_t linkId = RowWord(modelRow, kModelRowLinkWord);
    if (modelRow == nullptr || linkId == 0) {
        return 0;
    }
    return RowWord(FindTableRow(kModelLinkTable, linkId), kLinkRowDefinitionWord);
}

}  // namespace

void EventObjectHolderComponent::Shutdown(Entity* entity)
{
    (void)entity;
    ReleaseObject();
}

void EventObjectHolderComponent::ReleaseObject()
{
    if (m_object != nullptr && g_entityEventObjectManager != nullptr) {
        g_entityEventObjectManager->Release(m_object);
    }
    m_object = nullptr;
}

void EventObjectHolderComponent::CreateObject(const GameEvent& event, const void* requester)
{
    uint32_t definitionId = DefinitionFromModel(GetEntity());
    const uint32_t entityId = static_cast<uint32_t>(event.GetParam4());
    const Entity* target = entityId != 0 && g_entityManager != nullptr ? g_entityManager->FindEntity(entityId) : nullptr;
    if (target == nullptr || g_entityEventObjectManager == nullptr) {
        return;
    }
    if (definitionId == 0 && target->GetCategory() == 1) {
        OriginRows rows;
        if (ResolveOriginRows(target->GetOriginId(), &rows)) {
            definitionId = RowWord(rows.Get(kRowTable26), kCharacterRowDefinitionWord);
        }
    }
    EntityEventObjectRequest request;
    request.requester = requester;
    request.row = FindTableRow(EntityEventObjectManager::kDefinitionTable, definitionId);
    request.entityId = entityId;
    if (EntityEventObject* object = g_entityEventObjectManager->Create(request)) {
        m_object = object;
    }
}

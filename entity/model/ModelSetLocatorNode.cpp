#include "entity/model/ModelSetLocatorNode.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/LocatorComponent.h"
#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "vfx/LocatorEntryList.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetLocatorNode) <= model_set::NodeObjectSize(model_set::kKindLocator));

ModelSetLocatorNode::ModelSetLocatorNode(const uint8_t* record, uint32_t entityId, int32_t first, int32_t second)
    : ModelSetNode(record, entityId), m_value(record != nullptr ? model_set::I32(record + 72) : 0), m_arguments{first, second}
{
}

void ModelSetLocatorNode::SetActive(bool active)
{
    Entity* entity = g_entityManager != nullptr ? g_entityManager->FindEntity(m_entityId) : nullptr;
    LocatorComponent* locators = entity != nullptr ? entity->Get<LocatorComponent>() : nullptr;
    if (locators == nullptr) {
        return;
    }
    if (active) {
        StartLocatorEntry(&locators->GetEntryList(), m_value, m_arguments[0], m_arguments[1], 0, 0, true);
    } else {
        locators->StopLocatorEntry(m_value, m_arguments[0], m_arguments[1]);
    }
    if (m_value == kCentreLocatorValue) {
        if (FadeComponent* fade = entity->Get<FadeComponent>()) {
            fade->flags &= ~FadeComponent::kNoCentreLocator;
        }
    }
}

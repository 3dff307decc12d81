#include "entity/core/ModelRenderListComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "platform/scene/SceneNode.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelInstance.h"
#include "render/ModelRenderItem.h"

ModelRenderListComponent::~ModelRenderListComponent()
{
    // Shutdown normally emptied the list; the entity's fade component may be gone by now.
    ReleaseItems(nullptr);
}

void ModelRenderListComponent::Shutdown(Entity* entity)
{
    (void)entity;
    ReleaseItems(GetEntity() != nullptr ? GetEntity()->Get<FadeComponent>() : nullptr);
}

void ModelRenderListComponent::ReleaseItems(FadeComponent* fade)
{
    std::vector<ModelRenderItem*> items;
    items.swap(m_items);
    for (ModelRenderItem* item : items) {
        if (fade != nullptr) {
            fade->RemoveRenderItem(item);
        }
        item->Release();
    }
}

ModelRenderItem* ModelRenderListComponent::AddModel(ModelInstance* model, SceneNode* node)
{
    Entity* entity = GetEntity();
    if (g_graphicsParameterManager == nullptr || entity == nullptr) {
        return nullptr;
    }
    ModelRenderItem* item =
        g_graphicsParameterManager->CreateModelRenderItem(entity->GetWorldIndex(), model, node, entity->HasFlag(0x1));
    if (item == nullptr) {
        return nullptr;
    }
    if (node == nullptr && entity->GetSceneNode() != nullptr && item->GetPartNode() != nullptr) {
        AttachSceneNode(entity->GetSceneNode(), item->GetPartNode());
    }
    m_items.push_back(item);
    item->AddRef();
    if (FadeComponent* fade = entity->Get<FadeComponent>()) {
        fade->AddRenderItem(item, item->GetRenderObject());
    }
    ModelRenderItem::ShadowPart* shadow = item->GetShadowPart();
    shadow->sphere = item->GetOffsetSphere();
    for (uint32_t i = 0; i < 8; ++i) {
        shadow->lodThresholds[i] = model->GetLodThreshold(i);
    }
    item->Release();
    return item;
}

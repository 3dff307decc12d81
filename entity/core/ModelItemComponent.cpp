#include "entity/core/ModelItemComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "render/GraphicsParameterManager.h"
#include "render/RenderModelComponent.h"

ModelItemComponent::~ModelItemComponent()
{
    ReleaseAll();
}

bool ModelItemComponent::Initialize(const ComponentBuildContext& context)
{
    m_fade = context.entity != nullptr ? context.entity->Get<FadeComponent>() : nullptr;
    return true;
}

RenderModelComponent* ModelItemComponent::AddItem(const ModelResource* resource, uint32_t key, SceneNode* node)
{
    if (resource == nullptr || g_graphicsParameterManager == nullptr) {
        return nullptr;
    }
    const Entity* entity = GetEntity();
    const uint8_t subKind = entity != nullptr ? static_cast<uint8_t>(entity->GetCategory()) : 0;
    SceneNode* parent = node != nullptr ? node : (entity != nullptr ? entity->GetSceneNode() : nullptr);
    RenderModelComponent* model = g_graphicsParameterManager->CreateModel(subKind, resource, false, parent);
    if (model == nullptr) {
        return nullptr;
    }
    model->ownerId = entity != nullptr ? entity->GetId() : 0;
    m_items.push_back(Item{model, key});
    if (m_fade != nullptr) {
        m_fade->AddRenderItem(model, nullptr);
    }
    return model;
}

void ModelItemComponent::OnRenderNodeChanged(SceneNode* node)
{
    for (const Item& item : m_items) {
        item.model->SetSceneNode(node);
        item.model->UpdateTransform();
    }
}

void ModelItemComponent::Shutdown(Entity*)
{
    ReleaseAll();
}

void ModelItemComponent::ReleaseAll()
{
    std::vector<Item> items;
    items.swap(m_items);
    for (const Item& item : items) {
        if (m_fade != nullptr) {
            m_fade->RemoveRenderItem(item.model);
        }
        item.model->Release();
    }
}

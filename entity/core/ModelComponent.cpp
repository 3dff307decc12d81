#include "entity/core/ModelComponent.h"

#include <algorithm>
#include <cmath>

#include "data/tables/DataRow.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/ModelComponentManager.h"
#include "entity/core/OriginRows.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelInstance.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"
#include "render/ShadowCasterGroup.h"
#include "render/SharedMaterialRecord.h"


ModelComponent::~ModelComponent() = default;

bool ModelComponent::Initialize(const ComponentBuildContext& context)
{
    const EntityCreateInfo* request = context.request;
    if (request != nullptr && (request->creationFlags & 0x400000u) != 0) {
        flags |= kStampOwnerId;
    }
    ownerId = request != nullptr ? request->ownerId : 0;
    m_sourceEntityId = request != nullptr ? request->sourceEntityId : 0;
    const Entity* entity = context.entity;
    const bool needsNone = entity != nullptr && entity->HasFlag(kEntityFlag0) &&
                           (request == nullptr || (request->creationFlags & 0x2u) == 0) && (entity->GetOriginId() >> 24) != 2;
    if (needsNone || m_manager == nullptr) {
        return true;
    }
    m_data = m_manager->AllocateData();
    if (m_data != nullptr) {
        m_data->owner = this;
        m_data->ownerIdOverride = request != nullptr ? request->ownerIdOverride : -1;
    }
    return true;
}

void ModelComponent::Shutdown(Entity* entity)
{
    (void)entity;
    if (m_manager != nullptr) {
        m_manager->Unlist(this);
    }
    DropShadowGroup();
    if (m_data != nullptr) {
        // Child entities made for this one go with it unless their slot keeps them alive.
        for (uint32_t i = 0; m_data->childSlots != nullptr && i < kChildSlotCount; ++i) {
            const ChildEntitySlot& slot = m_data->childSlots[i];
            if (slot.childId != 0 && (slot.flags & 1u) == 0 && g_entityManager != nullptr) {
                g_entityManager->DestroyEntity(EntityId(slot.childId));
            }
        }
        delete[] m_data->childSlots;
        m_data->childSlots = nullptr;
        for (uint32_t i = 0; i < kMaxTimedLayers; ++i) {
            if (m_data->layerInUse[i] && m_data->layers[i].target != nullptr) {
                m_data->layers[i].target->Release();
            }
            m_data->layerInUse[i] = false;
        }
        if (m_data->mainTarget != nullptr) {
            m_data->mainTarget->Release();
        }
        ReleaseNamedTargets(-1);
        if (m_data->overrideTarget != nullptr) {
            m_data->overrideTarget->Release();
        }
        if (m_data->material != nullptr) {
            m_data->material->Release();
        }
        if (m_manager != nullptr) {
            m_manager->FreeData(m_data);
        } else {
            delete m_data;
        }
        m_data = nullptr;
    }
    if (m_parent != nullptr) {
        m_parent->RemoveChild(this);
    }
    while (!m_children.empty()) {
        RemoveChild(m_children.back());
    }
    FadeComponent* fade = GetEntity() != nullptr ? GetEntity()->Get<FadeComponent>() : nullptr;
    std::vector<RenderModelComponent*> models;
    models.swap(m_models);
    for (RenderModelComponent* model : models) {
        if (fade != nullptr) {
            fade->RemoveRenderItem(model);
        }
        model->Release();
    }
}

uint32_t ModelComponent::OwnerIdForModel() const
{
    if ((flags & kStampOwnerId) != 0) {
        return ownerId;
    }
    const Entity* entity = GetEntity();
    if (entity != nullptr && entity->ownerId != 0) {
        return entity->ownerId;
    }
    if (m_data != nullptr && m_data->ownerIdOverride != -1) {
        return static_cast<uint32_t>(m_data->ownerIdOverride);
    }
    return entity != nullptr ? entity->GetId() : 0;
}

RenderModelComponent* ModelComponent::AddModel(RenderModelComponent* model, RenderModelComponent* source)
{
    if (model == nullptr) {
        return nullptr;
    }
    model->AddRef();
    m_models.push_back(model);
    model->ownerId = OwnerIdForModel();
    if (FadeComponent* fade = GetEntity() != nullptr ? GetEntity()->Get<FadeComponent>() : nullptr) {
        if (source != nullptr) {
            fade->AddRenderItemSharing(model, source);
        } else {
            fade->AddRenderItem(model, nullptr);
        }
    }
    if (source != nullptr) {
        model->ownerId = source->ownerId;
        model->SetMaterialRecord(source->GetMaterialRecord());
        if (model->GetRenderObject() != nullptr && source->GetRenderObject() != nullptr) {
            model->GetRenderObject()->SetRenderFlags(source->GetRenderObject()->GetRenderFlags());
        }
    } else if (const ModelResource* resource = model->GetResource()) {
        for (uint32_t level = 0; level < 8; ++level) {
            model->levelRecord[level] = resource->GetLevelValue(level, 0.0f);
        }
        model->hasLevelRecord = true;
    }
    if (m_data != nullptr && m_data->material != nullptr) {
        model->SetMaterialRecord(m_data->material);
    }
    if (m_shadowGroup != nullptr && model->GetRenderObject() != nullptr) {
        m_shadowGroup->Add(model->GetRenderObject());
    }
    return model;
}

RenderModelComponent* ModelComponent::CreateModel(const ModelResource* resource, SceneNode* parent, bool force)
{
    return MakeModel(resource, parent, force, nullptr);
}

RenderModelComponent* ModelComponent::MakeModel(const ModelResource* resource, SceneNode* parent, bool force,
                                                RenderModelComponent* source)
{
    const Entity* entity = GetEntity();
    if (g_graphicsParameterManager == nullptr || entity == nullptr) {
        return nullptr;
    }
    const bool attachToSkeleton = !(entity->HasFlag(kEntityFlag0) && !force);
    RenderModelComponent* model = g_graphicsParameterManager->CreateModel(
        static_cast<uint8_t>(entity->GetCategory()), resource, attachToSkeleton,
        parent != nullptr ? parent : entity->GetSceneNode());
    if (model == nullptr) {
        return nullptr;
    }
    AddModel(model, source);
    model->Release();
    return model;
}

RenderModelComponent* ModelComponent::AddExistingModel(RenderModelComponent* model, RenderModelComponent* source,
                                                       SceneNode* parent)
{
    SceneNode* node = parent != nullptr ? parent : (GetEntity() != nullptr ? GetEntity()->GetSceneNode() : nullptr);
    if (model == nullptr || node == nullptr) {
        return nullptr;
    }
    model->SetSceneNode(node);
    return AddModel(model, source);
}

RenderModelComponent* ModelComponent::CloneModel(RenderModelComponent* source, bool force)
{
    return source != nullptr ? MakeModel(source->GetResource(), source->GetSceneNode(), force, source) : nullptr;
}

void ModelComponent::CollectResourceNames(std::vector<std::string>* names) const
{
    if (names == nullptr) {
        return;
    }
    for (const RenderModelComponent* model : m_models) {
        const ModelResource* resource = model->GetResource();
        if (!ModelResource::IsLoaded(resource)) {
            continue;
        }
        names->emplace_back(resource->GetPath());
        for (const ModelResource::Texture& texture : resource->textures) {
            if (texture.loaded) {
                names->push_back(texture.path);
            }
        }
    }
}

void ModelComponent::RemoveModel(RenderModelComponent* model)
{
    auto it = std::find(m_models.begin(), m_models.end(), model);
    if (it == m_models.end()) {
        return;
    }
    if (m_shadowGroup != nullptr && model->GetRenderObject() != nullptr) {
        m_shadowGroup->Remove(model->GetRenderObject());
    }
    m_models.erase(it);
    if (FadeComponent* fade = GetEntity() != nullptr ? GetEntity()->Get<FadeComponent>() : nullptr) {
        fade->RemoveRenderItem(model);
    }
    model->Release();
}

bool ModelComponent::AreModelsLoaded() const
{
    for (const RenderModelComponent* model : m_models) {
        if (!model->IsLoadComplete()) {
            return false;
        }
    }
    return true;
}

void ModelComponent::SetNodeVisible(const char* name, bool on)
{
    for (RenderModelComponent* model : m_models) {
        ModelInstance* instance = model->GetInstance();
        uint32_t index = 0;
        if (instance == nullptr || !instance->FindNodeIndexByName(name, &index) ||
            instance->nodeMaskOffset == ModelInstance::kNoNodeMask) {
            continue;
        }
        // The mask has 32 bits: a node past them has none, and wrapping its index would switch
        // another node.
        if (index >= 32) {
            continue;
        }
        const uint32_t bit = 1u << index;
        instance->nodeVisibility = on ? (instance->nodeVisibility | bit) : (instance->nodeVisibility & ~bit);
    }
}

void ModelComponent::SetMaterial(const char* name, uint32_t material)
{
    for (RenderModelComponent* model : m_models) {
        if (ModelInstance* instance = model->GetInstance()) {
            instance->AssignMaterial(instance->FindMaterialSlot(name), material);
        }
    }
}

void ModelComponent::AddToShadowGroup(ShadowCasterGroup* group)
{
    for (RenderModelComponent* model : m_models) {
        if (model->GetRenderObject() != nullptr) {
            group->Add(model->GetRenderObject());
        }
    }
    for (ModelComponent* child : m_children) {
        child->AddToShadowGroup(group);
    }
}

void ModelComponent::RemoveFromShadowGroup(ShadowCasterGroup* group)
{
    for (RenderModelComponent* model : m_models) {
        if (model->GetRenderObject() != nullptr) {
            group->Remove(model->GetRenderObject());
        }
    }
    for (ModelComponent* child : m_children) {
        child->RemoveFromShadowGroup(group);
    }
}

void ModelComponent::CreateShadowGroup()
{
    RenderScene* scene = RenderScene::Get();
    if (m_shadowGroup != nullptr || scene == nullptr) {
        return;
    }
    const Entity* entity = GetEntity();
    m_shadowGroup = scene->CreateShadowCasterGroup(entity != nullptr ? static_cast<uint8_t>(entity->GetCategory()) : 0);
    AddToShadowGroup(m_shadowGroup);
}

void ModelComponent::DropShadowGroup()
{
    if (m_shadowGroup == nullptr) {
        return;
    }
    RemoveFromShadowGroup(m_shadowGroup);
    m_shadowGroup->Release();
    m_shadowGroup = nullptr;
}

void ModelComponent::SetShadowRequest(uint32_t bit, bool on)
{
    if (bit < 6 || bit > 10 || (flags & kShadowForbidden) != 0) {
        return;
    }
    const bool before = (flags & kShadowRequests) != 0;
    flags = on ? (flags | (1u << bit)) : (flags & ~(1u << bit));
    const bool after = (flags & kShadowRequests) != 0;
    if (!before && after) {
        CreateShadowGroup();
    } else if (before && !after) {
        DropShadowGroup();
    }
}

void ModelComponent::SetShadowForRow(const DataRow* row, bool on)
{
    const DataRow* variant = m_data != nullptr ? m_data->variantRow : nullptr;
    uint32_t keys[2] = {};
    uint32_t variantKeys[2] = {};
    if (row == nullptr || variant == nullptr || !row->GetKeyPair(&keys[0], &keys[1]) ||
        !variant->GetKeyPair(&variantKeys[0], &variantKeys[1])) {
        return;
    }
    if (keys[0] == variantKeys[0] && keys[1] == variantKeys[1] && RowByte(row, 12) != 0) {
        SetShadowRequest(10, on);
    }
}

void ModelComponent::AddChild(ModelComponent* child)
{
    if (child == nullptr || child == this || child->m_parent == this) {
        return;
    }
    if (child->m_parent != nullptr) {
        child->m_parent->RemoveChild(child);
    }
    if (m_children.capacity() == 0) {
        m_children.reserve(4);
    }
    m_children.push_back(child);
    child->m_parent = this;
    if (m_shadowGroup != nullptr) {
        child->AddToShadowGroup(m_shadowGroup);
    }
}

void ModelComponent::RemoveChild(ModelComponent* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        return;
    }
    m_children.erase(it);
    child->m_parent = nullptr;
    if (m_shadowGroup != nullptr) {
        child->RemoveFromShadowGroup(m_shadowGroup);
    }
}

void ModelComponent::SetDirection(const Vector3& direction)
{
    if (m_data != nullptr) {
        Vector3 unit;
        Vector3::Normalized(&unit, direction);
        m_data->direction = unit;
        if (m_data->material != nullptr) {
            m_data->material->direction = direction;
        }
    }
    ForwardToChildren([&direction](ModelComponent& child) { child.SetDirection(direction); });
}

void ModelComponent::SetOwnerId(uint32_t id)
{
    flags |= kStampOwnerId;
    ownerId = id;
    for (RenderModelComponent* model : m_models) {
        model->ownerId = id;
        if (RenderObject* object = model->GetRenderObject()) {
            object->ownerId = id;
        }
    }
    ForwardToChildren([id](ModelComponent& child) { child.SetOwnerId(id); });
}

void ModelComponent::SetMaterialFactorA(float x)
{
    if (m_data != nullptr && m_data->material != nullptr) {
        m_data->material->factorA = static_cast<uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f);
    }
}

void ModelComponent::SetMaterialFactorB(float x)
{
    if (m_data != nullptr && m_data->material != nullptr) {
        m_data->material->factorB = static_cast<uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f);
    }
}

void ModelComponent::SetShadowParameters(uint8_t first, uint8_t second)
{
    if (m_data != nullptr && m_data->material != nullptr) {
        m_data->material->shadowParameters[0] = first;
        m_data->material->shadowParameters[1] = second;
    }
}

void ModelComponent::AllocateChildEntitySlots()
{
    if (m_data == nullptr || m_data->childSlots != nullptr) {
        return;
    }
    m_data->childSlots = new ChildEntitySlot[kChildSlotCount];
    for (uint32_t i = 0; i < kChildSlotCount; ++i) {
        m_data->childSlots[i].ownerId = GetEntity() != nullptr ? GetEntity()->GetId() : 0;
        m_data->childSlots[i].slot = static_cast<uint8_t>(i + 1);
    }
}

ModelComponent::ChildEntitySlot* ModelComponent::GetChildEntitySlot(uint32_t slot)
{
    return m_data != nullptr && m_data->childSlots != nullptr && slot < kChildSlotCount ? &m_data->childSlots[slot] : nullptr;
}

uint32_t ModelComponent::GetChildEntityId(uint32_t slot) const
{
    return m_data != nullptr && m_data->childSlots != nullptr && slot < kChildSlotCount ? m_data->childSlots[slot].childId : 0;
}

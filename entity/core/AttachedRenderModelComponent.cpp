#include "entity/core/AttachedRenderModelComponent.h"

#include <algorithm>
#include <cmath>

#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/LocatorComponent.h"
#include "gpu/numerics/GradientNoise.h"
#include "platform/scene/SceneNode.h"
#include "render/GraphicsParameterManager.h"
#include "render/RenderModelComponent.h"

AttachedRenderModelComponent::~AttachedRenderModelComponent()
{
    Shutdown(nullptr);
}

bool AttachedRenderModelComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity;
    m_fade = entity != nullptr ? entity->Get<FadeComponent>() : nullptr;
    m_locator = entity != nullptr ? entity->Get<LocatorComponent>() : nullptr;
    return true;
}

void AttachedRenderModelComponent::Shutdown(Entity* entity)
{
    (void)entity;
    m_bindings.clear();
    std::vector<AttachedRenderModel*> models;
    models.swap(m_models);
    for (AttachedRenderModel* model : models) {
        if (m_fade != nullptr) {
            m_fade->RemoveRenderItem(model);
        }
        model->Release();
    }
}

void AttachedRenderModelComponent::OnEntityStateBit(const EntityStateChange& change)
{
    (void)change;
    m_statePending = true;
    m_hiddenByState = GetEntity() != nullptr && GetEntity()->GetStateBits() != 0;
}

AttachedRenderModel* AttachedRenderModelComponent::CreateModel(uint32_t kind, uint32_t flag, bool show, SceneNode* parent)
{
    (void)flag;
    if (g_graphicsParameterManager == nullptr) {
        return nullptr;
    }
    AttachedRenderModel* model = g_graphicsParameterManager->AllocateAttachedModel();
    if (model == nullptr) {
        return nullptr;
    }
    const Entity* entity = GetEntity();
    const uint8_t subKind = entity != nullptr ? static_cast<uint8_t>(entity->GetCategory()) : 0;
    if (!model->SetUpKind(subKind, kind, parent != nullptr ? parent : (entity != nullptr ? entity->GetSceneNode() : nullptr))) {
        model->Release();
        return nullptr;
    }
    model->flickerAmplitude = 0.4f;
    model->flickerRate = 4.0f;
    model->enabled[0] = show;
    if (show) {
        model->UpdateTransform();
    } else {
        model->transformDirty = true;
    }
    m_models.push_back(model);
    if (m_fade != nullptr) {
        m_fade->AddRenderItem(model, nullptr);
    }
    return model;
}

void AttachedRenderModelComponent::DestroyModel(AttachedRenderModel* model)
{
    auto binding = std::find_if(m_bindings.begin(), m_bindings.end(), [model](const Binding& b) { return b.model == model; });
    if (binding != m_bindings.end()) {
        m_bindings.erase(binding);
    }
    auto it = std::find(m_models.begin(), m_models.end(), model);
    if (it == m_models.end()) {
        return;
    }
    m_models.erase(it);
    if (m_fade != nullptr) {
        m_fade->RemoveRenderItem(model);
    }
    model->Release();
}

AttachedRenderModel* AttachedRenderModelComponent::FindModelById(int32_t id) const
{
    for (AttachedRenderModel* model : m_models) {
        if (model->id == id) {
            return model;
        }
    }
    return nullptr;
}

void AttachedRenderModelComponent::BindToLocator(AttachedRenderModel* model, int32_t locatorId)
{
    if (model != nullptr) {
        m_bindings.push_back({model, locatorId});
    }
}

void AttachedRenderModelComponent::PinToLocators()
{
    if (m_locator == nullptr) {
        return;
    }
    for (const Binding& binding : m_bindings) {
        Matrix44 transform;
        SceneNode* node = binding.model->GetSceneNode();
        if (node == nullptr || !m_locator->GetLocatorTransform(binding.locatorId, &transform)) {
            continue;
        }
        const float position[3] = {transform.m[3][0], transform.m[3][1], transform.m[3][2]};
        float angles[3];
        Matrix44::ToEulerAngles(transform, angles);
        node->SetPosition(position);
        node->SetRotation(angles);
    }
}

float AttachedRenderModelComponent::AdvanceFlickerOffset(float offset, float seconds, float rate)
{
    float next = offset + seconds * rate;
    // A runaway offset (an infinite rate or delta) would make the wrap loop endless and the noise
    // meaningless: it starts again.
    if (!std::isfinite(next)) {
        return 0.0f;
    }
    if (next > kFlickerPeriod) {
        next = std::fmod(next, kFlickerPeriod);
    }
    return next;
}

float AttachedRenderModelComponent::FlickerBrightness(const AttachedRenderModel& model)
{
    if (!model.animated) {
        return 1.0f;
    }
    return 1.0f - std::fabs(GradientNoise1D(model.flickerOffset)) * model.flickerAmplitude;
}

void AttachedRenderModelComponent::AdvanceFlicker(float seconds)
{
    for (AttachedRenderModel* model : m_models) {
        if (model->frozen || (model->flags & 0x3u) != 0x3u || !model->animated) {
            continue;
        }
        model->flickerOffset = AdvanceFlickerOffset(model->flickerOffset, seconds, model->flickerRate);
        model->offsetChanged = true;
    }
}

void AttachedRenderModelComponent::Update()
{
    if (m_statePending) {
        for (AttachedRenderModel* model : m_models) {
            model->SetHiddenByState(m_hiddenByState);
        }
        m_statePending = false;
    }
    bool changed = false;
    for (AttachedRenderModel* model : m_models) {
        if ((model->flags & 0x1u) == 0) {
            continue;
        }
        if (model->transformDirty) {
            model->UpdateTransform();
            changed = true;
        }
        if (model->offsetChanged && model->materialParameters != nullptr) {
            model->materialParameters->brightness = FlickerBrightness(*model);
            ++model->materialParameters->writes;
            changed = true;
        }
        model->transformDirty = false;
        model->offsetChanged = false;
    }
    if (changed && !m_models.empty() && m_models.back()->boundsByte && m_fade != nullptr) {
        m_fade->RefreshBounds();
    }
}

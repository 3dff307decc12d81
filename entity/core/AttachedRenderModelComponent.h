#pragma once
// AttachedRenderModelComponent (type 15): render models of an entity besides those of its model
// component (props held by a placed object, models of scripts, timelines and magic, lights). It
// makes them through the graphics parameter manager's attached-model pool, registers them with
// the entity's FadeComponent so that they fade and hide with the entity, pins them to locators
// and animates the noise flicker of their brightness. Made by its pooled manager (1024, growth
// 16); main thread.
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"

class AttachedRenderModel;
class FadeComponent;
class LocatorComponent;
class SceneNode;

class AttachedRenderModelComponent final : public TypedComponent<AttachedRenderModelComponent> {
public:
    // The flicker offset wraps with the noise's period.
    static constexpr float kFlickerPeriod = 256.0f;

    AttachedRenderModelComponent() = default;
    ~AttachedRenderModelComponent() override;

    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;
    void OnEntityStateBit(const EntityStateChange& change) override;

    // A model of the render-object kind (2 for lights) under the parent node or the entity's
    // node; null when the pool is exhausted (0x96020000 reported) or the set-up fails.
    AttachedRenderModel* CreateModel(uint32_t kind, uint32_t flag, bool show, SceneNode* parent);
    // Removes the model's first locator binding, takes it out of the fade component and
    // releases it.
    void DestroyModel(AttachedRenderModel* model);
    // The first model in list order with that id, or null.
    AttachedRenderModel* FindModelById(int32_t id) const;
    void BindToLocator(AttachedRenderModel* model, int32_t locatorId);
    uint32_t GetBindingCount() const { return static_cast<uint32_t>(m_bindings.size()); }
    const std::vector<AttachedRenderModel*>& GetModels() const { return m_models; }

    // Frame steps: the locator pinning, the flicker clock and the model update.
    void PinToLocators();
    void AdvanceFlicker(float seconds);
    void Update();

    // offset + seconds x rate, wrapped into the noise period; an offset that is not finite
    // starts again from 0.
    static float AdvanceFlickerOffset(float offset, float seconds, float rate);
    // 1.0 when not animated, else 1 - |noise(offset)| x amplitude.
    static float FlickerBrightness(const AttachedRenderModel& model);

private:
    struct Binding {
        AttachedRenderModel* model;
        int32_t locatorId;
    };

    std::vector<AttachedRenderModel*> m_models;
    std::vector<Binding> m_bindings;
    FadeComponent* m_fade = nullptr;
    LocatorComponent* m_locator = nullptr;
    bool m_statePending = false;
    bool m_hiddenByState = false;
};

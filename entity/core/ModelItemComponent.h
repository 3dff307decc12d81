#pragma once
// ModelItemComponent (component type 48): render-model items an entity carries besides its own
// model (the models of model-set nodes and of placed objects): each made by the graphics
// parameter manager from a model resource, kept in creation order with its key, shown and faded
// with the entity through its fade component, and kept under the entity's render node when that
// node changes. Items live until the component shuts down. Main thread.
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"

class FadeComponent;
class ModelResource;
class RenderModelComponent;
class SceneNode;

class ModelItemComponent final : public TypedComponent<ModelItemComponent> {
public:
    struct Item {
        RenderModelComponent* model;
        uint32_t key;
    };

    ModelItemComponent() = default;
    ~ModelItemComponent() override;
    ModelItemComponent(const ModelItemComponent&) = delete;
    ModelItemComponent& operator=(const ModelItemComponent&) = delete;

    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    // An item of the model resource under `node` (null: the entity's render node), registered with
    // the fade component; null without a resource or graphics parameter manager, or when the
    // manager makes none (reported there).
    RenderModelComponent* AddItem(const ModelResource* resource, uint32_t key, SceneNode* node);
    // Every item's node goes under the new render node.
    void OnRenderNodeChanged(SceneNode* node);

    void SetFadeComponent(FadeComponent* fade) { m_fade = fade; }
    uint32_t GetItemCount() const { return static_cast<uint32_t>(m_items.size()); }
    const Item* GetItem(uint32_t i) const { return i < m_items.size() ? &m_items[i] : nullptr; }

private:
    void ReleaseAll();

    std::vector<Item> m_items;
    FadeComponent* m_fade = nullptr;
};

#pragma once
// ModelRenderListComponent (type 28): extra model render items of an entity (a model instance's
// render object and its render part), faded with the entity and released when it shuts down.
// The component holds one reference of each item. Main thread.
#include <vector>

#include "entity/core/Component.h"

class FadeComponent;
class ModelInstance;
class ModelRenderItem;
class SceneNode;

class ModelRenderListComponent final : public TypedComponent<ModelRenderListComponent> {
public:
    ~ModelRenderListComponent() override;

    // Takes every item out of the fade component and drops its reference.
    void Shutdown(Entity* entity) override;

    // An item of the model made with the entity's world index and flag bit 0, hung on `node`
    // or, when null, on an own node under the entity's node; its render part joins the fade
    // component and its shadow part gets the part's sphere and the model's eight level-of-detail
    // thresholds. Null when the item cannot be made.
    ModelRenderItem* AddModel(ModelInstance* model, SceneNode* node);
    const std::vector<ModelRenderItem*>& GetItems() const { return m_items; }

private:
    void ReleaseItems(FadeComponent* fade);

    std::vector<ModelRenderItem*> m_items;
};

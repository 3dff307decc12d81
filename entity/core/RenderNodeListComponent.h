#pragma once
// RenderNodeListComponent (type 29): renderer objects placed on scene nodes of an entity, each
// an item of the graphics parameter manager's item pool, faded with the entity and given back
// when it shuts down. An item without a given node gets its own node, parented to the entity's
// node where it stands. Main thread.
#include "entity/core/Component.h"
#include "entity/core/RenderObjectList.h"

class RenderNodeListComponent final : public TypedComponent<RenderNodeListComponent>, public RenderObjectList {
public:
    ~RenderNodeListComponent() override;

    void Shutdown(Entity* entity) override;

    // Null (the list unchanged) when the item pool is exhausted (0x96020000 reported), the
    // renderer object cannot be made or no node can be made.
    RenderObjectHolder* AddItem(SceneNode* node);
};

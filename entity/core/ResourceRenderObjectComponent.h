#pragma once
// ResourceRenderObjectComponent (type 52): render objects built from resources (by placed
// objects, timelines and model-set nodes) hung on the entity's scene node. They fade with the
// entity, move to its new transform node when it changes, and event timelines drive their
// curve value. Holders come from the graphics parameter manager's resource pool and go back at
// Shutdown. Main thread.
#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"
#include "entity/core/RenderObjectList.h"
#include "entity/core/TransformNodeListener.h"

class Resource;

class ResourceRenderObjectComponent final : public TypedComponent<ResourceRenderObjectComponent>,
                                            public TransformNodeListener,
                                            public RenderObjectList {
public:
    // The origin id whose entities get the type.
    static constexpr uint32_t kOriginId = 12;

    ~ResourceRenderObjectComponent() override;

    // Joins the move listeners of the entity's fade component (when it has one).
    bool Initialize(const ComponentBuildContext& context) override;
    // Leaves them and gives every object back.
    void Shutdown(Entity* entity) override;
    void OnTransformNodeChanged(SceneNode* node) override;

    // An object built from the loaded resource with the entity's sub-kind and flag bit 0, hung
    // on the entity's node and faded with it; null (the list unchanged) when the pool is
    // exhausted (0x96020000 reported) or the object cannot be built.
    RenderObjectHolder* AddObject(const Resource* resource);

private:
    FadeComponent* m_fade = nullptr;
};

// The type's manager: entities of origin id 12 need the type, and whoever needs it needs a
// fade component. Its passes are the event timelines': the curve value into every object, and
// the objects' state bit copied for them.
class ResourceRenderObjectComponentManager final : public PooledComponentManager<ResourceRenderObjectComponent> {
public:
    using PooledComponentManager::PooledComponentManager;

    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // Writes `value` as the curve value of every object of every component whose entity is
    // not `excluded`.
    void ApplyCurveValue(float value, EntityId excluded);
    // Copies each object's render-object state bit 0x80000 into the holder.
    void CopyObjectStates();
};

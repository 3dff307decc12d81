#pragma once
// SceneRenderObjectComponent (type 54): render objects of a kind that model-set nodes make, hung
// on a given node or, without one, on the entity's node. They fade with the entity, and their
// render objects' state byte says whether the entity has all of its state bits clear. Holders
// come from the graphics parameter manager's scene pool and go back at Shutdown. Main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/RenderObjectList.h"

class SceneRenderObjectComponent final : public TypedComponent<SceneRenderObjectComponent>, public RenderObjectList {
public:
    ~SceneRenderObjectComponent() override;

    bool Initialize(const ComponentBuildContext& context) override;
    // Takes every object out of the fade component and gives it back.
    void Shutdown(Entity* entity) override;
    // Every object's render object gets state byte 1 when the entity's twelve state bits are all
    // clear, 0 otherwise.
    void OnEntityStateBit(const EntityStateChange& change) override;

    // An object whose render object is of `kind`, hung on `node`, or on the entity's node when
    // null (flag bit 2 set then), faded with the entity; null (the list unchanged) when the
    // pool is exhausted (0x96020000 reported) or the render object cannot be made.
    RenderObjectHolder* AddObject(uint32_t kind, SceneNode* node);
    // The objects hung on the entity's node follow it to `node` (nothing for null).
    void OnSceneNodeChanged(SceneNode* node);

private:
    FadeComponent* m_fade = nullptr;
};

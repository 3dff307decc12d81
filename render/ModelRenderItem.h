#pragma once
// ModelRenderItem: an extra model of an entity (besides its own models): the render object of a
// model instance and the render part the entity's fade component holds (sharing that object),
// hung on a given scene node or on an own one, with a shadow part that carries the model's
// bounding sphere and level-of-detail thresholds. Reference counted (the count starts at 1);
// made by the graphics parameter manager, freed by its last release. Main thread.
#include <cstdint>

#include "platform/core/Bounds.h"
#include "platform/core/RefCountedObject.h"
#include "render/RenderItem.h"

class ModelInstance;
class SceneNode;

class ModelRenderItem final : public RefCountedObject, public RenderItem {
public:
    // The shadow part of the render part.
    struct ShadowPart {
        BoundingSphere sphere;
        float lodThresholds[8] = {};
    };
    // Bit of `listFlags`: the item made its own scene node (no node was given).
    static constexpr uint32_t kOwnNode = 1u << 2;
    // Kind of the model render object.
    static constexpr uint32_t kModelObjectKind = 1;

    // Takes over `modelObject`'s reference; the render part shares the object. `ownNode` (one
    // reference taken over) or the given `node` is the part's node.
    ModelRenderItem(ModelInstance* model, uint8_t worldIndex, RenderObject* modelObject, SceneNode* node, SceneNode* ownNode);
    ~ModelRenderItem() override;

    ModelInstance* GetModel() const { return m_model; }
    uint8_t GetWorldIndex() const { return m_worldIndex; }
    RenderObject* GetModelObject() const { return m_modelObject; }
    // The render part's scene node (the own one or the given one).
    SceneNode* GetPartNode() const { return m_partNode; }
    ShadowPart* GetShadowPart() { return &m_shadow; }

    uint32_t listFlags = 0;

private:
    ModelInstance* m_model;
    uint8_t m_worldIndex;
    RenderObject* m_modelObject;
    SceneNode* m_partNode;
    SceneNode* m_ownNode;
    ShadowPart m_shadow;
};

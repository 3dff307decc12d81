#pragma once
// ShadowCasterGroup: render objects of one entity (and its children) that cast shadows together,
// at most 16, with the box around them. Made by the render scene's shadow table for an entity
// sub-kind; each added object gets the group's index byte (255 when the group has no place in the
// table). Adding and removing happen under the shadow table's lock; freed at its last release.
#include <cstdint>
#include <mutex>

#include "platform/core/Bounds.h"
#include "platform/core/RefCountedObject.h"

class RenderObject;
class RenderScene;

class ShadowCasterGroup : public RefCountedObject {
public:
    static constexpr uint32_t kMaxObjects = 16;

    ShadowCasterGroup(RenderScene* scene, uint8_t subKind, uint8_t index) : m_scene(scene), m_subKind(subKind), m_index(index) {}
    ~ShadowCasterGroup() override;

    // False (nothing added) when the group is full or already holds the object.
    bool Add(RenderObject* object);
    bool Remove(RenderObject* object);
    bool Contains(const RenderObject* object) const;
    uint32_t GetCount() const;
    uint8_t GetIndex() const { return m_index; }
    uint8_t GetSubKind() const { return m_subKind; }
    BoundingBox box;

private:
    RenderScene* m_scene;
    uint8_t m_subKind;
    uint8_t m_index;
    mutable std::mutex m_lock;
    RenderObject* m_objects[kMaxObjects] = {};
    uint32_t m_count = 0;
};

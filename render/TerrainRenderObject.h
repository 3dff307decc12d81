#pragma once
// TerrainRenderObject: what the renderer keeps of one placed terrain: its resource (one reference
// held), the scene node it hangs under, the entity's sub-kind and flag bit, whether the entity had
// collision (an attached-object component), and the streaming focus and radius the terrain phase
// hands it every frame. The terrain renderer fills in drawing and streaming. Main thread.
#include <cstdint>

#include "platform/core/Vector3.h"

class SceneNode;
class TerrainResource;

class TerrainRenderObject {
public:
    TerrainRenderObject(uint8_t subKind, TerrainResource* resource, SceneNode* node, bool flag);
    ~TerrainRenderObject();
    TerrainRenderObject(const TerrainRenderObject&) = delete;
    TerrainRenderObject& operator=(const TerrainRenderObject&) = delete;

    void SetStreamingFocus(const Vector3& focus, float radius)
    {
        m_focus = focus;
        m_radius = radius;
    }
    const Vector3& GetFocus() const { return m_focus; }
    float GetRadius() const { return m_radius; }
    TerrainResource* GetResource() const { return m_resource; }
    SceneNode* GetNode() const { return m_node; }
    uint8_t GetSubKind() const { return m_subKind; }
    bool GetFlag() const { return m_flag; }

    bool hadAttachedObjects = false;

private:
    uint8_t m_subKind;
    TerrainResource* m_resource;
    SceneNode* m_node;
    bool m_flag;
    Vector3 m_focus;
    float m_radius = 0.0f;
};

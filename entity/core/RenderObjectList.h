#pragma once
// RenderObjectList: the part the render-object list components (types 52, 53 and 54) share: the
// holders they took from the graphics parameter manager, the entity's fade component that fades
// the holders of types 52 and 54, and the steps to keep, move and give back holders. A holder
// belongs to one list from the moment it is kept until it is given back. Main thread.
#include <cstdint>

#include "render/RenderObjectHolder.h"

class FadeComponent;
class SceneNode;

class RenderObjectList {
public:
    const RenderObjectHolderList& GetObjects() const { return m_objects; }
    uint32_t GetObjectCount() const { return m_objects.Size(); }

protected:
    ~RenderObjectList() = default;

    // Links the holder at the end of the list and, with a fade component, adds it as a render
    // item (the holder keeps its render object).
    void KeepObject(RenderObjectHolder* holder, FadeComponent* fade);
    // Every holder leaves the list and the fade component and goes back to its pool.
    void ReleaseObjects(FadeComponent* fade);
    // Hangs the own node of every holder whose flags include `required` under `node`.
    void ReattachObjects(SceneNode* node, uint32_t required);

    RenderObjectHolderList m_objects;
};

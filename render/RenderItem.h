#pragma once
// RenderItem: something drawable that an entity's fade component holds (a model, an attached
// render model, an effect's mesh): it sits in one of the fade component's item lists, holds a
// reference to its render object and answers the fade component's questions about its bounds,
// its visibility and the views it wants. The class that owns the item (a model object) derives
// from it. Main thread, except the view-bit queries of the renderer's visibility pass.
#include <cstdint>

#include "platform/core/Bounds.h"

class RenderObject;
class SceneNode;

class RenderItem {
public:
    // Bits of `itemFlags`.
    static constexpr uint32_t kVisible = 1u << 1;
    static constexpr uint32_t kOwnTransform = 1u << 2;
    static constexpr uint32_t kFollowsCentre = 1u << 3;
    static constexpr uint32_t kTakesEntityTransform = 1u << 4;

    RenderItem() = default;
    RenderItem(const RenderItem&) = delete;
    RenderItem& operator=(const RenderItem&) = delete;
    virtual ~RenderItem() = default;

    // The item's sphere relative to the entity (centre and radius).
    virtual BoundingSphere GetOffsetSphere() const { return m_sphere; }
    virtual BoundingBox GetBox() const { return m_box; }
    // A new render object from the item's creation parameters (one reference for the caller);
    // null when the item makes none or creation fails.
    virtual RenderObject* CreateRenderObject() { return nullptr; }
    // Whether the item wants to be drawn (its visible bit).
    virtual bool GetVisibility() const { return (itemFlags & kVisible) != 0; }
    virtual void SetVisibleBit(bool visible) { itemFlags = visible ? (itemFlags | kVisible) : (itemFlags & ~kVisible); }
    virtual void SetRenderFlag(uint32_t flag, bool value);
    // The views (of `requested`) the item itself wants to be drawn in.
    virtual uint32_t QueryViewMask(uint32_t requested) const { return requested; }
    // An item-owned transform follows the entity's node.
    virtual void SetTransformNode(SceneNode* node) { m_node = node; }

    // The held render object (may be null); Adopt takes over the caller's reference and
    // releases the one held before.
    RenderObject* GetRenderObject() const { return m_object; }
    void AdoptRenderObject(RenderObject* object);
    void ReleaseRenderObject() { AdoptRenderObject(nullptr); }

    void SetBounds(const BoundingSphere& sphere, const BoundingBox& box)
    {
        m_sphere = sphere;
        m_box = box;
    }
    SceneNode* GetTransformNode() const { return m_node; }

    uint32_t itemFlags = kVisible;
    // View bits remembered by the visibility callback for the draw callback.
    uint32_t viewBits = 0;

    // Intrusive links of the item list that holds the item (RenderItemList).
    RenderItem* listPrev = nullptr;
    RenderItem* listNext = nullptr;
    void* listOwner = nullptr;

protected:
    RenderObject* m_object = nullptr;
    BoundingSphere m_sphere;
    BoundingBox m_box;
    SceneNode* m_node = nullptr;
};

// An intrusive doubly linked list of render items; an item is in at most one list.
class RenderItemList {
public:
    RenderItem* First() const { return m_first; }
    RenderItem* Last() const { return m_last; }
    bool IsEmpty() const { return m_first == nullptr; }
    uint64_t Size() const { return m_size; }
    bool Contains(const RenderItem* item) const { return item != nullptr && item->listOwner == this; }

    void Append(RenderItem* item);
    // Inserts `item` right after `position` (which must be in this list).
    void InsertAfter(RenderItem* position, RenderItem* item);
    // Nothing for an item of another list.
    void Remove(RenderItem* item);
    // Moves every item of `other` to the end of this list.
    void TakeAll(RenderItemList& other);

    template <class F>
    void ForEach(F&& f) const
    {
        for (RenderItem* item = m_first; item != nullptr;) {
            RenderItem* next = item->listNext;
            f(item);
            item = next;
        }
    }

private:
    RenderItem* m_first = nullptr;
    RenderItem* m_last = nullptr;
    uint64_t m_size = 0;
};

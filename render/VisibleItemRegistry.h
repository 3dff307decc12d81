#pragma once
// VisibleItemRegistry: the render scene's list of things the renderer culls and draws each view:
// fixed items with a box (static entities) and moving items with a sphere (dynamic ones), each
// under a transform node and pointing back at its owner (a fade component's cell). The registry
// holds one visibility callback and one draw callback that the visibility pass calls per view
// and item. Headless: it keeps the items and calls the callbacks when asked (RunViews), nothing
// is drawn. Adding and releasing items is guarded by a lock (registration jobs run on workers);
// moving an item changes only that item, which its owner alone moves, so it takes no lock; the
// callbacks are called without it.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/core/Bounds.h"

class SceneNode;

struct VisibleItem {
    uint32_t renderKind = 0;
    SceneNode* node = nullptr;
    BoundingBox box;
    BoundingSphere sphere;
    void* owner = nullptr;
    uint32_t moves = 0;
    uint8_t placementClass = 0;
    bool dynamic = false;
    bool hasOverride = false;
    bool released = false;
};

// One view of the visibility pass.
struct VisibleItemView {
    uint32_t slot = 0;           // view slot 0 to 15 (two bits per slot in the view masks)
    uint32_t kind = 0;
    uint32_t cameraEntity = 0;   // the entity the view's camera belongs to (0: none)
    bool hasCullSets = false;
};

class VisibleItemRegistry {
public:
    // Answers the view bits the item survives with (`requested` masked).
    using VisibilityCallback = uint32_t (*)(void* context, VisibleItem& item, const VisibleItemView& view, uint32_t requested);
    using DrawCallback = void (*)(void* context, VisibleItem& item, const VisibleItemView& view, uint32_t views);

    static constexpr uint8_t kNoPlacementClass = 0x80;

    VisibleItemRegistry() = default;
    VisibleItemRegistry(const VisibleItemRegistry&) = delete;
    VisibleItemRegistry& operator=(const VisibleItemRegistry&) = delete;

    VisibleItem* AddItem(uint32_t renderKind, SceneNode* node, const BoundingBox& box, bool hasOverride,
                         uint8_t placementClass, void* owner);
    VisibleItem* AddDynamicItem(SceneNode* node, const BoundingSphere& sphere, bool hasOverride, void* owner);
    void UpdateItem(VisibleItem* item, SceneNode* node, const BoundingBox& box);
    void UpdateDynamicItem(VisibleItem* item, SceneNode* node, const BoundingSphere& sphere);
    // Marks the item released and takes it out of the live list.
    void ReleaseItem(VisibleItem* item);
    // The placement class of a box: 0 for a box of finite extent, kNoPlacementClass otherwise.
    uint8_t PlacementClassOf(const BoundingBox& box) const;

    void SetVisibilityCallback(VisibilityCallback callback, void* context);
    void SetDrawCallback(DrawCallback callback, void* context);
    bool HasCallbacks() const { return m_visibility != nullptr && m_draw != nullptr; }

    // The visibility pass over every live item for one view: asks the visibility callback with
    // `requested` and draws what survives.
    void RunView(const VisibleItemView& view, uint32_t requested);
    uint32_t GetLiveCount() const;
    // The live items (a copy taken under the lock).
    std::vector<VisibleItem*> GetLiveItems() const;

private:
    VisibleItem* Take();

    mutable std::mutex m_lock;
    std::deque<VisibleItem> m_storage;
    std::vector<VisibleItem*> m_free;
    std::vector<VisibleItem*> m_live;
    VisibilityCallback m_visibility = nullptr;
    void* m_visibilityContext = nullptr;
    DrawCallback m_draw = nullptr;
    void* m_drawContext = nullptr;
};

#pragma once
// FadeComponent (type 2): the render-side hub of a drawn entity. It holds the entity's render
// items (models, attached render models, effects) in render cells registered with the render
// scene's visible-item registry, decides the entity's opacity from 13 fade channels (the most
// transparent channel wins; each system fades through a channel of its own) and whether it is
// hidden, and passes both to its render items and to the fade components of linked children.
// Made by the FadeComponentManager; main thread, except that the manager's registration and
// fade jobs run it on a worker between frame phases 295 and 330 and the renderer's callbacks
// read it during the visibility pass.
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"
#include "platform/core/Bounds.h"
#include "platform/core/EasedValue.h"
#include "render/RenderItem.h"

class AnimationComponent;
class LocatorSkeletonSource;
class FadeComponentManager;
class LocatorComponent;
class ModelComponent;
class SceneNode;
class TransformNodeListener;
struct VisibleItem;

struct FadeChannel {
    EasedValue fade{EasedValue::kLinear, 0.0f, 0.0f, 0.0f, 0.0f};
    float current = 1.0f;
    uint8_t fadingIn = 0;
    uint8_t fadingOut = 0;
    uint8_t pulseCount = 0;
};

class FadeComponent;

// One group of render items with one visible item: the main cell holds every item unless a large
// static entity is split into a grid of cells.
struct RenderCell {
    VisibleItem* visibleItem = nullptr;
    FadeComponent* owner = nullptr;
    BoundingBox box;
    BoundingSphere sphere;
    Vector3 centreOffset;
    float centreW = 0.0f;
    RenderItemList items;
    bool hasBounds = false;
};

// Optional provider of render item bounds; the base answers each item's own sphere and box, one
// cell is not forced and there is no extra sphere.
class FadeBoundsProvider {
public:
    virtual ~FadeBoundsProvider() = default;
    virtual BoundingSphere GetItemSphere(const RenderItem& item) const { return item.GetOffsetSphere(); }
    virtual BoundingBox GetItemBox(const RenderItem& item) const { return item.GetBox(); }
    virtual bool KeepOneCell() const { return false; }
    virtual bool GetExtraSphere(BoundingSphere* out) const { (void)out; return false; }
};

class FadeComponent final : public TypedComponent<FadeComponent> {
public:
    static constexpr uint32_t kChannelCount = 13;
    // The channel that carries a linked parent's opacity.
    static constexpr uint32_t kParentChannel = 11;
    // Items per render cell before a static entity is split into a grid.
    static constexpr uint64_t kItemsPerCell = 1024;

    // Bits of `flags`.
    static constexpr uint32_t kMoved = 1u << 0;
    static constexpr uint32_t kHidden = 1u << 1;
    static constexpr uint32_t kHiddenByAncestor = 1u << 2;
    static constexpr uint32_t kStateOff = 1u << 3;
    static constexpr uint32_t kReportedStateOff = 1u << 4;
    static constexpr uint32_t kNoCentreLocator = 1u << 5;
    static constexpr uint32_t kNoCentreNode = 1u << 6;
    static constexpr uint32_t kExcludeOwnViews = 1u << 7;
    static constexpr uint32_t kRegistered = 1u << 8;
    static constexpr uint32_t kAnchored = 1u << 9;
    static constexpr uint32_t kRenderFlagOverride = 1u << 10;
    static constexpr uint32_t kRenderFlagValue = 1u << 11;
    static constexpr uint32_t kRenderFlagToChildren = 1u << 12;
    static constexpr uint32_t kQueued = 1u << 13;
    static constexpr uint32_t kHiddenBits = kHidden | kHiddenByAncestor | kStateOff | kReportedStateOff;

    struct LocatorSphere {
        float radius;
        int32_t bone;
    };
    using ShutdownCallback = void (*)(void* context, FadeComponent& component);

    FadeComponent() = default;
    ~FadeComponent() override;

    // Channels (0 to 12; others are ignored). On an entity that is not dynamic (entity flag 0x4)
    // the channel is left alone and the value goes straight to the render items.
    void SetChannelAlpha(uint32_t channel, float alpha);
    // Ignored while the channel already fades out (in); a time below 1.1920929e-7 sets the
    // channel's end value at once.
    void FadeOutChannel(uint32_t channel, float seconds);
    void FadeInChannel(uint32_t channel, float seconds);
    // The minimum of 1.0 and every channel's current value.
    float GetCombinedAlpha() const;
    // Channel 11 of every child, then the opacity of every render item's object.
    void ApplyAlpha(float alpha);
    const FadeChannel& GetChannel(uint32_t channel) const { return m_channels[channel < kChannelCount ? channel : 0]; }
    FadeChannel& GetChannelForPulse(uint32_t channel) { return m_channels[channel < kChannelCount ? channel : 0]; }
    // Per-frame advance of the running fades; a component with a parent takes it only from it.
    void UpdateFades(float seconds, bool fromParent);

    // Direct (inherited false) or inherited hiding; children inherit.
    void SetVisible(bool visible, bool inherited);
    bool IsHidden() const { return (flags & kHiddenBits) != 0; }

    // Links a child under this component (it leaves any earlier parent first); a child that is
    // this component or one of its ancestors is refused (false).
    bool LinkChild(FadeComponent* child);
    void UnlinkChild(FadeComponent* child);
    FadeComponent* GetParent() const { return m_parent; }
    const std::vector<FadeComponent*>& GetChildren() const { return m_children; }

    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;
    void OnEntityStateBit(const EntityStateChange& change) override;
    // Run once with this component at Shutdown.
    void AddShutdownCallback(ShutdownCallback callback, void* context);

    // Render items. A given object is adopted (the item takes the caller's reference);
    // otherwise the item makes its own.
    void AddRenderItem(RenderItem* item, RenderObject* object);
    // The item shares the source's render object and sits next to it.
    void AddRenderItemSharing(RenderItem* item, RenderItem* source);
    void RemoveRenderItem(RenderItem* item);
    uint64_t GetItemCount() const { return m_itemCount; }
    // Extra bounds merged into the cells (kept by their owner).
    void AddBoundSource(RenderItem* source);
    void RemoveBoundSource(RenderItem* source);
    void AddLocatorSphere(float radius, int32_t bone) { m_locatorSpheres.push_back({radius, bone}); }
    void SetBoundsProvider(FadeBoundsProvider* provider) { m_boundsProvider = provider; }
    FadeBoundsProvider* GetBoundsProvider() const { return m_boundsProvider; }

    // Asks the manager's registration job for this component.
    void QueueRegistration();
    // Builds the cells and their visible items (once).
    void Register();
    // Sphere and box around the items of `list` and the bound sources; false when there are none.
    bool ComputeBounds(const RenderItemList& list, BoundingBox* box, BoundingSphere* sphere, BoundingSphere* copy) const;
    void RefreshBounds();
    // Before registration the main cell's box; after it the union of the registered cells.
    void GetBounds(BoundingBox* out) const;
    void MarkMoved(bool fromParent);
    void OnTransformNodeChanged(SceneNode* node);
    // Listeners told by OnTransformNodeChanged, in the order they were added (once each).
    void AddMoveListener(TransformNodeListener* listener);
    void RemoveMoveListener(TransformNodeListener* listener);
    uint64_t GetMoveListenerCount() const { return m_moveListeners.size(); }
    void SetRenderFlagOverride(bool value, bool toChildren);

    const RenderCell& GetMainCell() const { return m_mainCell; }
    uint64_t GetCellCount() const { return m_cellCount; }
    const RenderCell* GetCell(uint64_t index) const { return index < m_cellCount ? &m_cells[index] : nullptr; }
    const RenderItemList& GetPendingItems() const { return m_pendingItems; }
    // Every registered cell (main first, then the grid) in order.
    template <class F>
    void ForEachCell(F&& f)
    {
        f(m_mainCell);
        for (uint64_t i = 0; i < m_cellCount; ++i) {
            f(m_cells[i]);
        }
    }
    bool IsDynamic() const;
    void SetManager(FadeComponentManager* manager) { m_manager = manager; }
    void SetTransformOverride(SceneNode* node) { m_transformOverride = node; }
    // Where the centre offset of a dynamic entity comes from: locator 1011, else the model node
    // "n_center" (whose skeleton also places the locator spheres). Taken from the entity at
    // initialisation.
    void SetCentreSources(LocatorComponent* locator, ModelComponent* model)
    {
        m_locator = locator;
        m_model = model;
    }
    SceneNode* GetTransformNode() const;

    uint32_t flags = 0;
    uint32_t lodLevel = 0;
    uint8_t renderKind = 0;

private:
    void ApplyChannelChange(float before);
    void StartChannelFade(FadeChannel& channel, float target, float seconds);
    // A fade of the channel to 0 or 1 (ignored while it already fades that way).
    void FadeChannelTowards(uint32_t channel, float target, float seconds);
    void ClearCells();
    void PlaceItemsInGrid(uint32_t d);
    void RegisterCell(RenderCell& cell);
    void UpdateCentreOffset();
    void MoveVisibleItem(RenderCell& cell);
    float EntityScale() const;
    template <class F>
    void ForEachItem(F&& f)
    {
        m_pendingItems.ForEach(f);
        m_mainCell.items.ForEach(f);
        for (uint64_t i = 0; i < m_cellCount; ++i) {
            m_cells[i].items.ForEach(f);
        }
    }

    RenderCell m_mainCell;
    RenderCell* m_cells = nullptr;
    uint64_t m_cellCount = 0;
    SceneNode* m_transformOverride = nullptr;
    RenderItemList m_pendingItems;
    uint64_t m_itemCount = 0;
    RenderItemList m_boundSources;
    FadeComponent* m_parent = nullptr;
    std::vector<FadeComponent*> m_children;
    struct ShutdownEntry {
        ShutdownCallback callback;
        void* context;
    };
    std::vector<ShutdownEntry> m_shutdownCallbacks;
    FadeChannel m_channels[kChannelCount];
    FadeBoundsProvider* m_boundsProvider = nullptr;
    std::vector<TransformNodeListener*> m_moveListeners;
    std::vector<LocatorSphere> m_locatorSpheres;
    bool FindCentreOffset(Vector3* out);
    const LocatorSkeletonSource* CentreSkeleton() const;

    LocatorComponent* m_locator = nullptr;
    ModelComponent* m_model = nullptr;
    AnimationComponent* m_animation = nullptr;
    FadeComponentManager* m_manager = nullptr;
};

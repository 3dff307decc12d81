#pragma once
// RenderTargetSet: the outputs a pass binds as one object: viewports, an optional depth view, up
// to eight colour views and, for kind 2, unordered-access resources bound after the colours
// (kind 3 is a plain list of up to four objects). The set holds one reference on every object it
// names from creation to release. Its target layout is a header and one slot array of 8-byte
// entries: a viewport takes three entries (six floats), every object one. Made by
// CreateRenderTargetSet / CreateRenderTargetSetWithUavs; any thread.
#include <cstdint>

#include "gpu/object/GpuObject.h"

class GpuResource;
class GpuView;

// Kind 1: colours and depth; kind 2: colours, depth and unordered-access resources; kind 3: a
// list of `viewportCount` objects.
struct RenderTargetSetDesc {
    uint32_t kind = 1;
    uint32_t viewportCount = 0;
    uint32_t colorCount = 0;  // only its low byte counts
    uint32_t uavStartSlot = 0;
    uint32_t uavCount = 0;
};

struct GpuViewport {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, minDepth = 0.0f, maxDepth = 1.0f;
};

// The header of a set's layout; positions index the slot array (255 = absent).
struct TargetLayout {
    static constexpr uint8_t kAbsent = 255;
    static constexpr uint32_t kViewportEntries = 3;

    uint32_t kind = 0;
    uint32_t viewportCount = 0;
    uint32_t colorCount = 0;
    uint32_t uavStartSlot = 0;
    uint64_t uavCount = 0;
    uint64_t* slots = nullptr;
    uint32_t uavBlockSize = 0;  // 16 bytes per UAV in a state block
    uint8_t firstColor = kAbsent;
    uint8_t depth = kAbsent;
    uint8_t firstUav = kAbsent;
    uint8_t firstObject = kAbsent;

    // Entries the slot array needs for this header.
    uint32_t SlotCount() const;
    GpuViewport* Viewports() const { return reinterpret_cast<GpuViewport*>(slots); }
    GpuObject*& Object(uint32_t position) const { return reinterpret_cast<GpuObject**>(slots)[position]; }
};

// Validates `desc` and fills the header (not the slot array); false for a bad kind, more than 8
// viewports, colours + UAVs above 8, more than 4 objects or a UAV start slot below the colours.
bool BuildTargetLayout(TargetLayout* layout, const RenderTargetSetDesc& desc);
// Zeroes `slots` (SlotCount entries) and stores it in the layout.
void ClearTargetSlots(TargetLayout* layout, uint64_t* slots);
// Copies `count` viewports into the layout, or with none given writes (0, 0, width, height, 0, 1)
// from the texture behind the first colour view (when `colorCount` is not 0), else the depth
// view; (0, 0) without a texture. False when `count` is above the layout's or without slots.
bool WriteTargetViewports(TargetLayout* layout, const GpuViewport* viewports, uint32_t count, uint32_t colorCount);

class RenderTargetSet : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    explicit RenderTargetSet(uint8_t usage = 0) : GpuObject(GpuObjectKind::kOther, usage) {}

    // Kind 1. `viewports` may be null (defaults from the first colour or the depth texture);
    // every colour view must be given, the depth view may be null.
    bool InitColor(const GpuViewport* viewports, GpuView* const* colors, GpuView* depth, const RenderTargetSetDesc& desc);
    // Kind 2: as InitColor, then `uavCount` unordered-access resources (null entries allowed, but
    // not all of them).
    bool InitWithUavs(const GpuViewport* viewports, GpuView* const* colors, GpuView* depth, GpuObject* const* uavs,
                      const RenderTargetSetDesc& desc);
    // Copies `count` viewports, or with none given writes (0, 0, width, height, 0, 1) from the
    // texture behind the first colour view, else the depth view. False without a slot array.
    bool SetViewports(const GpuViewport* viewports, uint32_t count, uint32_t colorCount);

    const TargetLayout* Layout() const { return m_layout; }
    // The first colour view; null for kind 3 or without colours.
    GpuView* GetColorView() const;
    GpuView* GetDepthView() const;
    // UAV resource `index` of a kind-2 set; null when `index` is not below the UAV count.
    GpuObject* GetUavResource(uint32_t index) const;

    void ReleaseContents() override;

private:
    bool AllocateLayout(const RenderTargetSetDesc& desc);
    void Store(uint32_t position, GpuObject* object);

    TargetLayout* m_layout = nullptr;
    ::Allocator* m_layoutAllocator = nullptr;
    uint32_t m_layoutBytes = 0;
};

// The create entry points: the set with one reference, listed; null when refused (nothing is
// left in the live list). `usage` is the set's usage category.
RenderTargetSet* CreateRenderTargetSet(const GpuViewport* viewports, GpuView* const* colors, GpuView* depth,
                                       const RenderTargetSetDesc& desc, uint8_t usage = 0);
RenderTargetSet* CreateRenderTargetSetWithUavs(const GpuViewport* viewports, GpuView* const* colors, GpuView* depth,
                                               GpuObject* const* uavs, const RenderTargetSetDesc& desc,
                                               uint8_t usage = 0);

// A frame-only render-target set: the set's kind and its layout, both in the creating thread's
// per-frame upload memory. It holds no references and is never released: it lives until that
// memory is reused.
struct TransientRenderTargetSet {
    uint32_t type = 0;
    TargetLayout* layout = nullptr;
};

// Kind 1 with the colour views and `depth` (may be null) put in the layout as they are. Null for
// another kind, a missing colour view, a refused description or without the thread's upload
// memory (what was taken stays taken until the memory is reused).
TransientRenderTargetSet* CreateTransientRenderTargetSet(const GpuViewport* viewports, GpuView* const* colors, void* depth,
                                                         const RenderTargetSetDesc& desc);
// Kind 2: `views` holds the colour views and then the depth view (may be null); `uavs` the
// unordered-access resources (not all null when there are any).
TransientRenderTargetSet* CreateTransientRenderTargetSetWithUavs(const GpuViewport* viewports,
                                                                 const RenderTargetSetDesc& desc, GpuView* const* views,
                                                                 GpuObject* const* uavs);

// Frame-only render-target sets, laid out in the creating thread's per-frame upload memory.
#include "gpu/RenderTargetSet.h"
#include "gpu/commands/GpuCommandList.h"

#include <new>

namespace {

constexpr uint32_t kTransientAlignment = 16;

// The holder, then the layout with its slot array, from the thread's upload memory; null when
// there is none. The holder stays taken when the layout cannot be had.
TransientRenderTargetSet* AllocateTransientSet(const RenderTargetSetDesc& desc)
{
    TargetLayout header;
    if (!BuildTargetLayout(&header, desc))
        return nullptr;
    GpuCommandList* recorder = GpuCommandList::OfCurrentThread();
    if (recorder == nullptr)
        return nullptr;
    void* holderMemory = recorder->AllocateUploadMemory(sizeof(TransientRenderTargetSet), kTransientAlignment);
    if (holderMemory == nullptr)
        return nullptr;
    auto* holder = ::new (holderMemory) TransientRenderTargetSet;
    const uint64_t bytes = sizeof(TargetLayout) + sizeof(uint64_t) * header.SlotCount();
    void* layoutMemory = recorder->AllocateUploadMemory(bytes, kTransientAlignment);
    if (layoutMemory == nullptr)
        return nullptr;
    auto* layout = ::new (layoutMemory) TargetLayout(header);
    ClearTargetSlots(layout, reinterpret_cast<uint64_t*>(layout + 1));
    holder->type = desc.kind;
    holder->layout = layout;
    return holder;
}

bool AllGiven(GpuView* const* views, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (views == nullptr || views[i] == nullptr)
            return false;
    return true;
}

}  // namespace

TransientRenderTargetSet* CreateTransientRenderTargetSet(const GpuViewport* viewports, GpuView* const* colors, void* depth,
                                                         const RenderTargetSetDesc& desc)
{
    if (desc.kind != 1)
        return nullptr;
    TransientRenderTargetSet* set = AllocateTransientSet(desc);
    if (set == nullptr || !AllGiven(colors, desc.colorCount & 0xFF))
        return nullptr;
    TargetLayout* layout = set->layout;
    for (uint32_t i = 0; layout->firstColor != TargetLayout::kAbsent && i < layout->colorCount; ++i)
        layout->Object(layout->firstColor + i) = colors[i];
    if (layout->depth != TargetLayout::kAbsent)
        layout->slots[layout->depth] = reinterpret_cast<uintptr_t>(depth);
    if (!WriteTargetViewports(layout, viewports, layout->viewportCount, layout->colorCount))
        return nullptr;
    return set;
}

TransientRenderTargetSet* CreateTransientRenderTargetSetWithUavs(const GpuViewport* viewports,
                                                                 const RenderTargetSetDesc& desc, GpuView* const* views,
                                                                 GpuObject* const* uavs)
{
    if (desc.kind != 2)
        return nullptr;
    TransientRenderTargetSet* set = AllocateTransientSet(desc);
    const uint32_t colorCount = desc.colorCount & 0xFF;
    if (set == nullptr || !AllGiven(views, colorCount))
        return nullptr;
    TargetLayout* layout = set->layout;
    bool anyUav = layout->uavCount == 0;
    for (uint32_t i = 0; uavs != nullptr && i < layout->uavCount; ++i)
        anyUav = anyUav || uavs[i] != nullptr;
    if (!anyUav)
        return nullptr;
    for (uint32_t i = 0; layout->firstColor != TargetLayout::kAbsent && i < colorCount; ++i)
        layout->Object(layout->firstColor + i) = views[i];
    layout->Object(layout->depth) = views != nullptr ? views[colorCount] : nullptr;
    for (uint32_t i = 0; layout->firstUav != TargetLayout::kAbsent && i < layout->uavCount; ++i)
        layout->Object(layout->firstUav + i) = uavs[i];
    if (!WriteTargetViewports(layout, viewports, layout->viewportCount, colorCount))
        return nullptr;
    return set;
}

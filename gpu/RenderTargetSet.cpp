#include "gpu/RenderTargetSet.h"

#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "platform/core/RuntimeType.h"

#include <cstring>

TORVALE_DEFINE_RUNTIME_TYPE(RenderTargetSet, GpuObject);

namespace {

constexpr uint32_t kMaxOutputs = 8;
constexpr uint32_t kMaxViewports = 8;
constexpr uint32_t kMaxListObjects = 4;

uint8_t PositionOrAbsent(uint32_t position, uint64_t count)
{
    return count == 0 ? TargetLayout::kAbsent : static_cast<uint8_t>(position);
}

// The texture a view shows, when it is one.
GpuResource* TargetTextureOf(GpuView* view)
{
    if (view == nullptr)
        return nullptr;
    GpuResource* resource = view->Texture();
    if (!IsKindOf(&GpuResource::s_runtimeType, resource) || resource->Kind() != GpuObjectKind::kTexture)
        return nullptr;
    return resource;
}

}  // namespace

uint32_t TargetLayout::SlotCount() const
{
    if (kind == 3)
        return static_cast<uint32_t>(viewportCount);
    // Kind 2 keeps each UAV resource and its native view object.
    return viewportCount * kViewportEntries + 1 + colorCount + 2 * static_cast<uint32_t>(uavCount);
}

bool BuildTargetLayout(TargetLayout* layout, const RenderTargetSetDesc& desc)
{
    uint32_t viewports = 0;
    uint32_t colors = 0;
    uint32_t uavs = 0;
    uint32_t objects = 0;
    switch (desc.kind) {
    case 1:
        break;
    case 2:
        uavs = desc.uavCount;
        break;
    case 3:
        objects = desc.viewportCount;
        break;
    default:
        return false;
    }
    if (desc.kind != 3) {
        viewports = desc.viewportCount;
        colors = desc.colorCount & 0xFF;
        if (viewports > kMaxViewports)
            return false;
        if (uavs != 0 && desc.uavStartSlot < colors)
            return false;
    }
    if (colors + uavs > kMaxOutputs || objects > kMaxListObjects)
        return false;

    *layout = TargetLayout();
    layout->kind = desc.kind;
    layout->viewportCount = desc.viewportCount;
    layout->colorCount = colors;
    layout->uavStartSlot = desc.uavStartSlot;
    layout->uavCount = uavs;
    layout->uavBlockSize = 16 * uavs;
    if (desc.kind == 3) {
        layout->firstObject = PositionOrAbsent(0, objects);
        return true;
    }
    const uint32_t depth = viewports * TargetLayout::kViewportEntries;
    layout->depth = static_cast<uint8_t>(depth);
    layout->firstColor = PositionOrAbsent(depth + 1, colors);
    layout->firstUav = PositionOrAbsent(depth + 1 + colors, uavs);
    return true;
}

void ClearTargetSlots(TargetLayout* layout, uint64_t* slots)
{
    std::memset(slots, 0, sizeof(uint64_t) * layout->SlotCount());
    layout->slots = slots;
}

bool RenderTargetSet::AllocateLayout(const RenderTargetSetDesc& desc)
{
    TargetLayout header;
    if (!BuildTargetLayout(&header, desc))
        return false;
    const uint32_t bytes = static_cast<uint32_t>(sizeof(TargetLayout) + sizeof(uint64_t) * header.SlotCount());
    void* storage = GpuObject::AllocateStorage(bytes, &m_layoutAllocator);
    if (storage == nullptr)
        return false;
    m_layoutBytes = bytes;
    m_layout = ::new (storage) TargetLayout(header);
    ClearTargetSlots(m_layout, reinterpret_cast<uint64_t*>(m_layout + 1));
    return true;
}

void RenderTargetSet::Store(uint32_t position, GpuObject* object)
{
    GpuObject*& slot = m_layout->Object(position);
    if (object != nullptr)
        object->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = object;
}

bool RenderTargetSet::InitColor(const GpuViewport* viewports, GpuView* const* colors, GpuView* depth,
                                const RenderTargetSetDesc& desc)
{
    return desc.kind == 1 && InitWithUavs(viewports, colors, depth, nullptr, desc);
}

bool RenderTargetSet::InitWithUavs(const GpuViewport* viewports, GpuView* const* colors, GpuView* depth,
                                   GpuObject* const* uavs, const RenderTargetSetDesc& desc)
{
    if (desc.kind != 1 && desc.kind != 2)
        return false;
    const uint32_t colorCount = desc.colorCount & 0xFF;
    bool given = true;
    for (uint32_t i = 0; i < colorCount && given; ++i)
        given = colors != nullptr && colors[i] != nullptr;
    if (given && desc.kind == 2 && desc.uavCount != 0) {
        bool anyUav = false;
        for (uint32_t i = 0; uavs != nullptr && i < desc.uavCount && i < kMaxOutputs; ++i)
            anyUav = anyUav || uavs[i] != nullptr;
        given = anyUav;
    }
    if (!given || !AllocateLayout(desc)) {
        ReleaseContents();
        return false;
    }
    for (uint32_t i = 0; i < colorCount; ++i)
        Store(m_layout->firstColor + i, colors[i]);
    Store(m_layout->depth, depth);
    // Native view objects of UAV resources are filled in once resources expose them; the
    // state blocks read a null entry as none.
    for (uint32_t i = 0; i < m_layout->uavCount; ++i)
        Store(m_layout->firstUav + i, uavs[i]);
    if (!SetViewports(viewports, m_layout->viewportCount, colorCount)) {
        ReleaseContents();
        return false;
    }
    return true;
}

bool RenderTargetSet::SetViewports(const GpuViewport* viewports, uint32_t count, uint32_t colorCount)
{
    if (count == 0)
        return true;
    return m_layout != nullptr && WriteTargetViewports(m_layout, viewports, count, colorCount);
}

bool WriteTargetViewports(TargetLayout* layout, const GpuViewport* viewports, uint32_t count, uint32_t colorCount)
{
    if (count == 0)
        return true;
    if (layout->slots == nullptr || count > layout->viewportCount)
        return false;
    GpuViewport* out = layout->Viewports();
    if (viewports != nullptr) {
        std::memcpy(out, viewports, sizeof(GpuViewport) * count);
        return true;
    }
    GpuResource* texture = nullptr;
    if (colorCount != 0 && layout->firstColor != TargetLayout::kAbsent)
        texture = TargetTextureOf(static_cast<GpuView*>(layout->Object(layout->firstColor)));
    else if (layout->depth != TargetLayout::kAbsent)
        texture = TargetTextureOf(static_cast<GpuView*>(layout->Object(layout->depth)));
    GpuViewport whole;
    if (texture != nullptr) {
        whole.width = static_cast<float>(GpuTexture::GetWidth(texture));
        whole.height = static_cast<float>(GpuTexture::GetHeight(texture));
    }
    for (uint32_t i = 0; i < count; ++i)
        out[i] = whole;
    return true;
}

GpuView* RenderTargetSet::GetColorView() const
{
    if (m_layout == nullptr || m_layout->kind == 3 || m_layout->firstColor == TargetLayout::kAbsent)
        return nullptr;
    return static_cast<GpuView*>(m_layout->Object(m_layout->firstColor));
}

GpuView* RenderTargetSet::GetDepthView() const
{
    if (m_layout == nullptr || m_layout->depth == TargetLayout::kAbsent)
        return nullptr;
    return static_cast<GpuView*>(m_layout->Object(m_layout->depth));
}

GpuObject* RenderTargetSet::GetUavResource(uint32_t index) const
{
    if (m_layout == nullptr || m_layout->kind != 2 || index >= m_layout->uavCount)
        return nullptr;
    return m_layout->Object(m_layout->firstUav + index);
}

void RenderTargetSet::ReleaseContents()
{
    if (m_layout != nullptr) {
        // Every object entry: colours, depth, UAV resources (not their native view objects, which
        // the resources own) and kind-3 objects.
        const uint32_t objectStart = m_layout->kind == 3 ? 0 : m_layout->viewportCount * TargetLayout::kViewportEntries;
        const uint32_t objectEnd = m_layout->SlotCount() - (m_layout->kind == 3 ? 0 : static_cast<uint32_t>(m_layout->uavCount));
        for (uint32_t i = objectStart; i < objectEnd; ++i) {
            GpuObject*& slot = m_layout->Object(i);
            if (slot != nullptr)
                slot->Release();
            slot = nullptr;
        }
        m_layout->~TargetLayout();
        GpuObject::FreeStorage(m_layout, m_layoutBytes, m_layoutAllocator);
        m_layout = nullptr;
    }
    GpuObject::ReleaseContents();
}

namespace {

RenderTargetSet* FinishTargetSet(RenderTargetSet* set, bool initialised)
{
    if (!initialised) {
        set->Release();  // never listed: destroyed at once
        return nullptr;
    }
    GpuObject::AddToLiveList(set);
    return set;
}

}  // namespace

RenderTargetSet* CreateRenderTargetSet(const GpuViewport* viewports, GpuView* const* colors, GpuView* depth,
                                       const RenderTargetSetDesc& desc, uint8_t usage)
{
    RenderTargetSet* set = NewGpuObject<RenderTargetSet>(usage);
    if (set == nullptr)
        return nullptr;
    return FinishTargetSet(set, set->InitColor(viewports, colors, depth, desc));
}

RenderTargetSet* CreateRenderTargetSetWithUavs(const GpuViewport* viewports, GpuView* const* colors, GpuView* depth,
                                               GpuObject* const* uavs, const RenderTargetSetDesc& desc,
                                               uint8_t usage)
{
    RenderTargetSet* set = NewGpuObject<RenderTargetSet>(usage);
    if (set == nullptr)
        return nullptr;
    return FinishTargetSet(set, desc.kind == 2 && set->InitWithUavs(viewports, colors, depth, uavs, desc));
}

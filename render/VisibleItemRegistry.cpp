#include "render/VisibleItemRegistry.h"

#include <algorithm>
#include <cmath>

VisibleItem* VisibleItemRegistry::Take()
{
    VisibleItem* item = nullptr;
    if (!m_free.empty()) {
        item = m_free.back();
        m_free.pop_back();
        *item = VisibleItem{};
    } else {
        item = &m_storage.emplace_back();
    }
    m_live.push_back(item);
    return item;
}

VisibleItem* VisibleItemRegistry::AddItem(uint32_t renderKind, SceneNode* node, const BoundingBox& box,
                                          bool hasOverride, uint8_t placementClass, void* owner)
{
    std::lock_guard<std::mutex> guard(m_lock);
    VisibleItem* item = Take();
    item->renderKind = renderKind;
    item->node = node;
    item->box = box;
    BoundingSphere::FromBox(&item->sphere, box);
    item->hasOverride = hasOverride;
    item->placementClass = placementClass;
    item->owner = owner;
    return item;
}

VisibleItem* VisibleItemRegistry::AddDynamicItem(SceneNode* node, const BoundingSphere& sphere, bool hasOverride,
                                                 void* owner)
{
    std::lock_guard<std::mutex> guard(m_lock);
    VisibleItem* item = Take();
    item->node = node;
    item->sphere = sphere;
    item->dynamic = true;
    item->hasOverride = hasOverride;
    item->owner = owner;
    return item;
}

void VisibleItemRegistry::UpdateItem(VisibleItem* item, SceneNode* node, const BoundingBox& box)
{
    item->node = node;
    item->box = box;
    BoundingSphere::FromBox(&item->sphere, box);
    ++item->moves;
}

void VisibleItemRegistry::UpdateDynamicItem(VisibleItem* item, SceneNode* node, const BoundingSphere& sphere)
{
    item->node = node;
    item->sphere = sphere;
    ++item->moves;
}

void VisibleItemRegistry::ReleaseItem(VisibleItem* item)
{
    if (item == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = std::find(m_live.begin(), m_live.end(), item);
    if (it == m_live.end()) {
        return;
    }
    m_live.erase(it);
    item->released = true;
    item->owner = nullptr;
    m_free.push_back(item);
}

uint8_t VisibleItemRegistry::PlacementClassOf(const BoundingBox& box) const
{
    const float extents[3] = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
    for (float extent : extents) {
        if (!std::isfinite(extent) || extent < 0.0f) {
            return kNoPlacementClass;
        }
    }
    return 0;
}

void VisibleItemRegistry::SetVisibilityCallback(VisibilityCallback callback, void* context)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_visibility = callback;
    m_visibilityContext = context;
}

void VisibleItemRegistry::SetDrawCallback(DrawCallback callback, void* context)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_draw = callback;
    m_drawContext = context;
}

void VisibleItemRegistry::RunView(const VisibleItemView& view, uint32_t requested)
{
    const std::vector<VisibleItem*> items = GetLiveItems();
    if (m_visibility == nullptr) {
        return;
    }
    for (VisibleItem* item : items) {
        const uint32_t views = m_visibility(m_visibilityContext, *item, view, requested);
        if (views != 0 && m_draw != nullptr) {
            m_draw(m_drawContext, *item, view, views);
        }
    }
}

uint32_t VisibleItemRegistry::GetLiveCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<uint32_t>(m_live.size());
}

std::vector<VisibleItem*> VisibleItemRegistry::GetLiveItems() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_live;
}

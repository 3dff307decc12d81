#include "world/PlacedObjectRegistry.h"

#include <algorithm>

#include <cstring>

PlacedObjectRegistry* g_placedObjectRegistry = nullptr;

uint32_t PlacedObjectPart::GetLayoutId() const
{
    if (placementRecord == nullptr) {
        return 0;
    }
    uint32_t layoutId;
    std::memcpy(&layoutId, placementRecord + 8, sizeof(layoutId));
    return layoutId;
}

uint32_t PlacedObjectPart::GetKind() const
{
    if (placementRecord == nullptr) {
        return 0;
    }
    uint32_t kind;
    std::memcpy(&kind, placementRecord + 4, sizeof(kind));
    return kind;
}

uint32_t PlacedObjectPart::GetSubKind() const
{
    if (placementRecord == nullptr) {
        return 0;
    }
    uint32_t offset;
    std::memcpy(&offset, placementRecord + 88, sizeof(offset));
    uint32_t subKind;
    std::memcpy(&subKind, placementRecord + offset, sizeof(subKind));
    return subKind;
}

uint32_t PlacedObjectPart::GetLinkedObjectId() const
{
    if (placementRecord == nullptr) {
        return 0;
    }
    uint32_t linked;
    std::memcpy(&linked, placementRecord + 92, sizeof(linked));
    return linked;
}

PlacedObjectRegistry::~PlacedObjectRegistry()
{
    g_placedObjectRegistry = nullptr;
}

uint32_t PlacedObjectRegistry::FindEntityId(uint32_t layer, uint32_t layoutId) const
{
    auto it = m_spawned.find({layer, layoutId});
    return it != m_spawned.end() ? it->second : 0;
}

uint32_t PlacedObjectRegistry::FindEntityIdByHandle(uint64_t handle) const
{
    auto it = m_byHandle.find(handle);
    return it != m_byHandle.end() ? it->second : 0;
}

const PlacedObjectPart* PlacedObjectRegistry::FindPartChecked(uint32_t layoutId) const
{
    if (layoutId == 0) {
        return nullptr;
    }
    auto it = m_mainParts.find(layoutId);
    return it != m_mainParts.end() ? &it->second : nullptr;
}

const PlacedPathStart* PlacedObjectRegistry::FindPathStart(uint32_t layer, uint32_t pathId) const
{
    auto it = m_pathStarts.find({layer, pathId});
    return it != m_pathStarts.end() ? &it->second : nullptr;
}

void PlacedObjectRegistry::SetPathStart(uint32_t layer, uint32_t pathId, const PlacedPathStart& start)
{
    m_pathStarts[{layer, pathId}] = start;
}

void PlacedObjectRegistry::SetSpawnedEntity(uint32_t layer, uint32_t layoutId, uint32_t entityId)
{
    if (entityId == 0) {
        m_spawned.erase({layer, layoutId});
    } else {
        m_spawned[{layer, layoutId}] = entityId;
    }
}

void PlacedObjectRegistry::SetHandleEntity(uint64_t handle, uint32_t entityId)
{
    if (entityId == 0) {
        m_byHandle.erase(handle);
    } else {
        m_byHandle[handle] = entityId;
    }
}

void PlacedObjectRegistry::SetMainPart(uint32_t layoutId, const PlacedObjectPart& part)
{
    m_mainParts[layoutId] = part;
}

const std::vector<uint32_t>* PlacedObjectRegistry::FindGroup(uint32_t groupId) const
{
    auto it = m_groups.find(groupId);
    return it != m_groups.end() ? &it->second : nullptr;
}

void PlacedObjectRegistry::SetGroup(uint32_t groupId, std::vector<uint32_t> memberLayoutIds)
{
    m_groups[groupId] = std::move(memberLayoutIds);
}

namespace {

int32_t AdjustPlacedCount(std::unordered_map<uint32_t, int32_t>& counts, uint32_t layoutId, int32_t delta)
{
    int32_t& count = counts[layoutId];
    count = count + delta < 0 ? 0 : count + delta;
    if (count == 0) {
        counts.erase(layoutId);
        return 0;
    }
    return count;
}

int32_t FindPlacedCount(const std::unordered_map<uint32_t, int32_t>& counts, uint32_t layoutId)
{
    const auto it = counts.find(layoutId);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace

void PlacedObjectRegistry::AdjustHoldCount(uint32_t layoutId, int32_t delta)
{
    AdjustPlacedCount(m_holdCounts, layoutId, delta);
}

int32_t PlacedObjectRegistry::GetHoldCount(uint32_t layoutId) const
{
    return FindPlacedCount(m_holdCounts, layoutId);
}

void PlacedObjectRegistry::AddLoadRequest(uint32_t layoutId)
{
    AdjustPlacedCount(m_loadRequests, layoutId, 1);
}

void PlacedObjectRegistry::RemoveLoadRequest(uint32_t layoutId)
{
    AdjustPlacedCount(m_loadRequests, layoutId, -1);
}

int32_t PlacedObjectRegistry::GetLoadRequestCount(uint32_t layoutId) const
{
    return FindPlacedCount(m_loadRequests, layoutId);
}

void PlacedObjectRegistry::SetGroupEnabled(uint32_t layer, uint32_t groupId, uint32_t reason, bool enabled)
{
    constexpr uint32_t kReasonCount = 12;
    if (reason >= kReasonCount) {
        return;
    }
    uint32_t& reasons = m_groupDisableReasons[{layer, groupId}];
    reasons = enabled ? (reasons & ~(1u << reason)) : (reasons | (1u << reason));
}

uint32_t PlacedObjectRegistry::GetGroupDisableReasons(uint32_t layer, uint32_t groupId) const
{
    auto found = m_groupDisableReasons.find({layer, groupId});
    return found != m_groupDisableReasons.end() ? found->second : 0;
}

uint64_t PlacedObjectRegistry::AcquireHandle(uint32_t layoutId)
{
    if (FindPartChecked(layoutId) == nullptr) {
        return 0;
    }
    ++m_handleCounts[layoutId];
    return layoutId;
}

void PlacedObjectRegistry::ReleaseHandle(uint64_t handle)
{
    auto it = m_handleCounts.find(uint32_t(handle));
    if (it != m_handleCounts.end() && --it->second <= 0) {
        m_handleCounts.erase(it);
    }
}

int32_t PlacedObjectRegistry::GetHandleCount(uint32_t layoutId) const
{
    auto it = m_handleCounts.find(layoutId);
    return it != m_handleCounts.end() ? it->second : 0;
}

uint32_t PlacedObjectRegistry::FindLayoutIdOfEntity(uint32_t entityId) const
{
    for (const auto& [key, spawned] : m_spawned) {
        if (key.first == kMainLayer && spawned == entityId && entityId != 0) {
            return key.second;
        }
    }
    return 0;
}

uint32_t PlacedObjectRegistry::TakeListenerKind()
{
    if (m_listenerKindCounter >= kMaxListenerKind) {
        return 0;
    }
    return ++m_listenerKindCounter;
}

bool PlacedObjectRegistry::AddKindListener(uint32_t kind, PlacedObjectEventListener* listener)
{
    if (kind == 0 || kind > kMaxListenerKind || listener == nullptr) {
        return false;
    }
    std::vector<PlacedObjectEventListener*>& listeners = m_kindListeners[kind];
    if (listeners.size() >= kMaxListenersPerKind) {
        return false;
    }
    listeners.push_back(listener);
    return true;
}

void PlacedObjectRegistry::RemoveKindListener(uint32_t kind, PlacedObjectEventListener* listener)
{
    auto it = m_kindListeners.find(kind);
    if (it != m_kindListeners.end()) {
        auto& listeners = it->second;
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
}

void PlacedObjectRegistry::NotifyKindListeners(uint32_t kind, uint32_t type, const PlacedObjectNotice& notice)
{
    auto it = m_kindListeners.find(kind);
    if (it == m_kindListeners.end()) {
        return;
    }
    // A listener may remove itself while it is told.
    const std::vector<PlacedObjectEventListener*> listeners = it->second;
    for (PlacedObjectEventListener* listener : listeners) {
        listener->OnPlacedObjectNotice(type, notice);
    }
}

uint32_t PlacedObjectRegistry::CountKindListeners(uint32_t kind) const
{
    auto it = m_kindListeners.find(kind);
    return it != m_kindListeners.end() ? uint32_t(it->second.size()) : 0u;
}

void PlacedObjectRegistry::AddPoint(PlacedPoint* point)
{
    if (point != nullptr && std::find(m_points.begin(), m_points.end(), point) == m_points.end()) {
        m_points.push_back(point);
    }
}

void PlacedObjectRegistry::RemovePoint(PlacedPoint* point)
{
    m_points.erase(std::remove(m_points.begin(), m_points.end(), point), m_points.end());
}

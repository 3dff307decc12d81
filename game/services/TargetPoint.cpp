#include "game/services/TargetPoint.h"

#include <cmath>

#include "game/services/TargetPointManager.h"
#include "game/services/TargetPointSources.h"

namespace {

constexpr float kDirectionEpsilon = 1.1920929e-7f;
constexpr uint32_t kMaxLinkedEntities = 16;
// Blocking flags that CanLockOn looks at itself.
constexpr uint32_t kLockOnStateFlag = 1u << 3;
constexpr uint32_t kLockOnAllowedFlag = 1u << 5;

bool EntityIsActive(uint32_t entity)
{
    return g_targetPointSources != nullptr && g_targetPointSources->IsEntityActive(entity);
}

bool PassesBoundFilter(const TargetPoint* point, bool boundOnly)
{
    if (point == nullptr || !point->IsUsable()) {
        return false;
    }
    return !boundOnly || (point->GetKind() != TargetPoint::kNone && point->GetEntity() != 0 &&
                          (point->GetState() & TargetPoint::kStateUnbound) != 0);
}

}  // namespace

TargetPoint::TargetPoint(TargetPointManager* manager) : m_manager(manager) {}

TargetPoint::~TargetPoint() = default;

void TargetPoint::OnFinalRelease()
{
    if (m_manager != nullptr) {
        m_manager->Unlink(this);
    }
}

void TargetPoint::Destroy()
{
    if (m_manager != nullptr) {
        m_manager->FreeBlock(this);
    } else {
        delete this;
    }
}

bool TargetPoint::IsUsable() const
{
    if (m_kind == kNone) {
        return false;
    }
    if (m_entity != 0 && !EntityIsActive(m_entity)) {
        return false;
    }
    return (m_blocking & kBlockingMask) == 0;
}

void TargetPoint::SetFlag(uint32_t bit, bool clear)
{
    if (bit >= kBlockingFlagCount) {
        return;
    }
    m_blocking = clear ? (m_blocking & ~(1u << bit)) : (m_blocking | (1u << bit));
}

bool TargetPoint::GetWorldPosition(WorldPosition* out) const
{
    if (m_kind == kNone) {
        return false;
    }
    *out = m_position;
    return true;
}

bool TargetPoint::SetWorldPosition(const WorldPosition& position)
{
    if (m_kind != kFixed) {
        return false;
    }
    m_position = position;
    return true;
}

bool TargetPoint::GetDirection(float* x, float* y, float* z) const
{
    Vector3 direction = m_direction;
    const float lengthSquared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    if (lengthSquared <= kDirectionEpsilon) {
        if (m_entity == 0 || g_targetPointSources == nullptr || !g_targetPointSources->EntityExists(m_entity) ||
            !g_targetPointSources->GetEntityForward(m_entity, &direction)) {
            return false;
        }
    }
    *x = direction.x;
    *y = direction.y;
    *z = direction.z;
    return true;
}

bool TargetPoint::MeasureTo(const TargetPoint& other, TargetMeasure* out) const
{
    if (m_kind == kNone || other.m_kind == kNone) {
        return false;
    }
    if (out == nullptr) {
        return true;
    }
    Vector3 d;
    WorldPosition::Difference(&d, m_position, other.m_position);
    out->dx = d.x;
    out->dy = d.y;
    out->dz = d.z;
    const float radii = m_radius + other.m_radius;
    out->horizontalDistance = std::sqrt(d.x * d.x + d.z * d.z) - radii;
    out->distance = std::sqrt(d.y * d.y + d.x * d.x + d.z * d.z) - radii;
    return true;
}

void TargetPoint::BindToLocator(TargetPointAttachment& source, const char* name, uint32_t index)
{
    m_kind = kAttachedObject;
    m_entity = source.GetEntityId();
    m_source = source.GetKey();
    m_pointName = name;
    source.GetPointPosition(name, index, &m_position);
    m_radius = source.GetRadius();
    m_pointIndex = index;
    source.AddListener(TargetPointAttachment::kTargetListenerKind, this);
}

void TargetPoint::ClearTarget()
{
    m_entity = 0;
    m_kind = kNone;
    m_source = nullptr;
    m_pointName = nullptr;
    m_radius = 0.0f;
    m_pointIndex = 0;
    m_locator = 0;
    m_direction = kDefaultDirection;
    m_state |= kStateUnbound;
}

void TargetPoint::CopyFrom(const TargetPoint& other)
{
    if (&other == this) {
        return;
    }
    switch (other.m_kind) {
    case kEntity:
        m_entity = other.m_entity;
        m_radius = other.m_radius;
        m_pointIndex = 0;
        m_kind = kEntity;
        RefreshFromEntityPosition();
        break;
    case kFixed:
        m_kind = kFixed;
        m_position = other.m_position;
        m_radius = other.m_radius;
        m_pointIndex = 0;
        break;
    case kAttachedObject:
        ClearTarget();
        m_kind = kAttachedObject;
        m_entity = other.m_entity;
        m_source = other.m_source;
        m_pointName = other.m_pointName;
        m_position = other.m_position;
        m_radius = other.m_radius;
        m_pointIndex = other.m_pointIndex;
        break;
    case kLocator:
        ClearTarget();
        m_locator = other.m_locator;
        m_entity = other.m_entity;
        m_kind = kLocator;
        RefreshFromEntity();
        break;
    default:
        break;
    }
}

bool TargetPoint::RefreshFromEntityPosition()
{
    return g_targetPointSources != nullptr && g_targetPointSources->EntityExists(m_entity) &&
           g_targetPointSources->GetEntityPosition(m_entity, &m_position);
}

bool TargetPoint::RefreshFromEntity()
{
    if (g_targetPointSources == nullptr) {
        return false;
    }
    switch (g_targetPointSources->GetLocatorPosition(m_entity, m_locator, &m_position)) {
    case TargetPointSources::LocatorResult::kNoComponent: return false;
    case TargetPointSources::LocatorResult::kFound: return true;
    case TargetPointSources::LocatorResult::kMissing: break;
    }
    return RefreshFromEntityPosition();
}

bool TargetPoint::RefreshFromAttachedObject()
{
    if (g_targetPointSources == nullptr) {
        return false;
    }
    float radius = m_radius;
    if (!g_targetPointSources->GetAttachedObjectPoint(m_entity, m_source, m_pointName, m_pointIndex, &m_position,
                                                      &radius)) {
        return false;
    }
    m_radius = radius;
    return true;
}

bool TargetPoint::Refresh()
{
    bool found;
    switch (m_kind) {
    case kEntity: found = RefreshFromEntityPosition(); break;
    case kAttachedObject: found = RefreshFromAttachedObject(); break;
    case kLocator: found = RefreshFromEntity(); break;
    default: return true;
    }
    if (!found) {
        ClearTarget();
    }
    return found;
}

bool TargetPoint::CanLockOn() const
{
    if (m_entity == 0) {
        return false;
    }
    if ((m_blocking & kBlockingMask & ~(kLockOnStateFlag | kLockOnAllowedFlag)) != 0) {
        return false;
    }
    if ((m_blocking & kLockOnStateFlag) == 0) {
        return (m_blocking & kLockOnAllowedFlag) != 0;
    }
    return g_targetPointSources != nullptr && g_targetPointSources->EntityExists(m_entity) &&
           g_targetPointSources->HasLockableState(m_entity);
}

bool TargetPoint::IsMarkable() const
{
    if ((g_targetPointSources != nullptr && g_targetPointSources->IsMarkingSuppressed()) ||
        (m_state & kStateNotMarkable) != 0) {
        return false;
    }
    if (m_kind == kNone || m_entity == 0) {
        return true;
    }
    return !(g_targetPointSources != nullptr && g_targetPointSources->EntityExists(m_entity) &&
             g_targetPointSources->HasEntityStateBits(m_entity));
}

TargetPoint* FindEntityTargetPoint(uint32_t entity, bool boundOnly)
{
    if (entity == 0 || g_targetPointSources == nullptr) {
        return nullptr;
    }
    TargetPoint* const* points = nullptr;
    const uint32_t count = g_targetPointSources->GetRegisteredTargetPoints(entity, &points);
    for (uint32_t i = 0; i < count; ++i) {
        if (PassesBoundFilter(points[i], boundOnly)) {
            return points[i];
        }
    }
    return nullptr;
}

TargetPoint* ResolveUsableTargetPoint(TargetPoint* point, bool boundOnly)
{
    if (point == nullptr) {
        return nullptr;
    }
    if (point->IsUsable()) {
        return point;
    }
    if (point->GetKind() == TargetPoint::kNone || point->GetEntity() == 0) {
        return nullptr;
    }
    if (TargetPoint* own = FindEntityTargetPoint(point->GetEntity(), boundOnly)) {
        return own;
    }
    if (g_targetPointSources == nullptr) {
        return nullptr;
    }
    uint32_t linked[kMaxLinkedEntities];
    const uint32_t count = g_targetPointSources->GetLinkedEntities(point->GetEntity(), linked, kMaxLinkedEntities);
    for (uint32_t i = 0; i < count && i < kMaxLinkedEntities; ++i) {
        if (TargetPoint* found = FindEntityTargetPoint(linked[i], boundOnly)) {
            return found;
        }
    }
    return nullptr;
}

#include <cmath>

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "entity/core/RigidBodyComponent.h"
#include "host/sync/CriticalSection.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"

namespace {

// The layers of loose objects a character may shove.
constexpr uint64_t kSmallObjectLayers = 1024;
constexpr int32_t kMaxSmallObjects = 8;
// The shape is lowered a little so that it reaches objects lying on the ground.
constexpr float kShapeLowering = 0.05f;
// Data table 660: column 1 the push's turning speed (degrees per second), columns 2 and 3 the
// largest linear and angular (degrees per second) speed of an object that may still be pushed.
constexpr uint32_t kSmallObjectTable = 660;
constexpr uint32_t kPushTurnColumn = 1;
constexpr uint32_t kMaxLinearSpeedColumn = 2;
constexpr uint32_t kMaxAngularSpeedColumn = 3;
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

RigidBodyComponent* FindRigidBodies(EntityId id)
{
    if (id == 0 || g_entityManager == nullptr) {
        return nullptr;
    }
    return ComponentAs<RigidBodyComponent>(g_entityManager->FindComponent(g_componentTypeIndex<RigidBodyComponent>, id));
}

}  // namespace

void CharacterComponent::PushSmallObjects()
{
    const CharacterProxy* proxy = attachedObjects != nullptr ? attachedObjects->GetProxy() : nullptr;
    if ((flags & kPushesSmallObjects) == 0 || proxy == nullptr || body == nullptr ||
        body->displacement.LengthSquared() <= 0.0f || g_collisionQueryManager == nullptr) {
        return;
    }
    PlacedShape placed{proxy->shape, proxy->position, proxy->rotation};
    placed.position.local = placed.position.local + proxy->shapeOffset;
    placed.position.local.y -= kShapeLowering;
    CollisionResults<CollisionBody*, kMaxSmallObjects> found;
    const int32_t count = g_collisionQueryManager->QueryOverlaps(placed, kSmallObjectLayers, &found);
    for (int32_t i = 0; i < count && i < kMaxSmallObjects; ++i) {
        const EntityId objectId = found[i] != nullptr ? found[i]->Owner().entityId : 0;
        RigidBodyComponent* object = FindRigidBodies(objectId);
        const DataRow* row = object != nullptr ? FindTableRow(kSmallObjectTable, object->rowId) : nullptr;
        if (object == nullptr || object->GetBodyCount() == 0 || row == nullptr) {
            continue;
        }
        PushSmallObject(object, row, placed.position);
    }
}

void CharacterComponent::PushSmallObject(RigidBodyComponent* object, const DataRow* limits, const WorldPosition& from)
{
    // Characters pushing the same object run on different workers: reading, deciding and
    // writing its velocities is one step.
    host::CriticalSectionScope scope(object->GetVelocityLock());
    Vector3 linear;
    Vector3 angular;
    object->GetAverageVelocities(&linear, &angular);
    if (linear.Length() >= RowFloat(limits, kMaxLinearSpeedColumn) ||
        angular.Length() >= RowFloat(limits, kMaxAngularSpeedColumn) * kRadiansPerDegree) {
        return;
    }
    Vector3 away{0.0f, 0.0f, 1.0f};
    const Entity* entity = object->GetEntity();
    if (entity != nullptr) {
        WorldPosition at;
        entity->GetWorldPosition(&at);
        Vector3 difference;
        WorldPosition::Difference(&difference, from, at);
        difference.y = 0.0f;
        if (difference.LengthSquared() > 0.0f) {
            difference.Normalize();
            away = difference;
        }
    }
    // Rolled away from the character: turning about the horizontal axis across the push.
    const Vector3 axis = Vector3::Cross(away, Vector3{0.0f, 1.0f, 0.0f});
    object->SetVelocities(Vector3{}, axis * (RowFloat(limits, kPushTurnColumn) * kRadiansPerDegree));
}

// Collision shape rows: the room a character takes while it crouches, slides or rides.
#include <algorithm>

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/OriginRows.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"

namespace character_shapes {

constexpr uint32_t kCollisionShapeTable = 278;
// Row columns (a value of 0 or less keeps the base value); column 5, the main object's filter,
// has no place in the attachment records, so the object keeps its own.
constexpr uint32_t kObjectHeightColumn = 1;
constexpr uint32_t kObjectRadiusColumn = 2;
constexpr uint32_t kBodyHeightColumn = 3;
constexpr uint32_t kBodyRadiusColumn = 4;
constexpr uint32_t kBodyFilterColumn = 6;
constexpr int32_t kMainCollisionObjectKind = 1;
constexpr int32_t kShapeFilter = 255;
// The main collision object never gets a shorter straight part than this.
constexpr float kMinObjectHalfHeight = 0.03f;

float ColumnOr(const DataRow* row, uint32_t column, float base)
{
    const float value = RowFloat(row, column);
    return value > 0.0f ? value : base;
}

AttachedCollisionObject* MainCollisionObject(AttachedObjectComponent* objects)
{
    AttachedCollisionObject* found = nullptr;
    return objects != nullptr && objects->CollectObjectsByKind(kMainCollisionObjectKind, &found, 1) > 0 ? found : nullptr;
}

// The capsule's radius and the half length of its straight part (0 for other shapes).
void CapsuleSizes(const ShapeDesc& shape, float* radius, float* halfHeight)
{
    *radius = shape.kind == ShapeDescKind::Capsule ? shape.params.capsule.radius
              : shape.kind == ShapeDescKind::Sphere ? shape.params.sphere.radius
                                                     : 0.0f;
    *halfHeight = shape.kind == ShapeDescKind::Capsule ? shape.params.capsule.halfLength : 0.0f;
}

}  // namespace character_shapes

using namespace character_shapes;

void CharacterComponent::RecordCollisionShapeBase()
{
    CollisionShapeBase& base = collisionShapeBase;
    CharacterProxy* proxy = body != nullptr ? body->GetCollisionBody() : nullptr;
    if (proxy == nullptr) {
        return;
    }
    base.bodyShape = proxy->shape;
    CapsuleSizes(proxy->shape, &base.bodyRadius, &base.bodyHalfHeight);
    base.bodyWord64 = proxy->filter.collideWith;
    base.bodyWord32 = proxy->filter.membership;
    base.bodyFilter = static_cast<uint32_t>(proxy->filter.collideWith >> 32);
    base.recorded = 1;
    AttachedCollisionObject* object = MainCollisionObject(attachedObjects);
    if (object != nullptr) {
        base.objectKind = object->GetShape().kind;
        CapsuleSizes(object->GetShape(), &base.objectRadius, &base.objectHalfHeight);
        base.objectAttachment = BlendedAttachment{};
        attachedObjects->FindAttachment(object, &base.objectAttachment);
        base.objectRecorded = 1;
    }
}

void CharacterComponent::SetCollisionShapeRow(uint32_t rowId)
{
    CharacterProxy* proxy = body != nullptr ? body->GetCollisionBody() : nullptr;
    if (rowId == collisionShapeRowId || proxy == nullptr || attachedObjects == nullptr) {
        return;
    }
    const CollisionShapeBase& base = collisionShapeBase;
    AttachedCollisionObject* object = MainCollisionObject(attachedObjects);
    auto reattach = [&](float radius, float halfHeight) {
        attachedObjects->CancelPendingAttach(object);
        object->SetRadius(radius);
        object->SetCapsuleHalfHeight(halfHeight);
        const BlendedAttachment& at = base.objectAttachment;
        attachedObjects->AttachToBones(object, nullptr, at.boneNameA, at.boneNameB, at.offset, at.rotation, at.blend != 0,
                                       at.weight);
    };

    if (rowId == 0) {
        proxy->shape = base.bodyShape;
        proxy->filter.collideWith = base.bodyWord64;
        proxy->filter.membership = base.bodyWord32;
        proxy->flags |= CharacterProxy::kRebuildPending;
        if (object != nullptr && base.objectRecorded != 0) {
            reattach(base.objectRadius, base.objectHalfHeight);
        }
        collisionShapeRowId = 0;
        return;
    }

    const DataRow* row = FindTableRow(kCollisionShapeTable, rowId);
    if (row == nullptr) {
        return;
    }
    const float height = ColumnOr(row, kBodyHeightColumn, 2.0f * (base.bodyRadius + base.bodyHalfHeight));
    const float radius = ColumnOr(row, kBodyRadiusColumn, base.bodyRadius);
    const int32_t filterColumn = static_cast<int32_t>(RowWord(row, kBodyFilterColumn));
    const uint32_t filter = filterColumn > 0 ? static_cast<uint32_t>(filterColumn) : base.bodyFilter;
    proxy->shape.SetCapsule(radius, std::max(0.0f, height / 2.0f - radius), kShapeFilter);
    proxy->filter.collideWith = static_cast<uint64_t>(filter) << 32;
    proxy->filter.membership = 0;
    proxy->flags |= CharacterProxy::kRebuildPending;

    if (base.objectKind == ShapeDescKind::Capsule && object != nullptr) {
        const float objectHeight = ColumnOr(row, kObjectHeightColumn, 2.0f * (base.objectRadius + base.objectHalfHeight));
        const float objectRadius = ColumnOr(row, kObjectRadiusColumn, base.objectRadius);
        reattach(objectRadius, std::max(kMinObjectHalfHeight, objectHeight / 2.0f - objectRadius));
    }
    collisionShapeRowId = rowId;
}

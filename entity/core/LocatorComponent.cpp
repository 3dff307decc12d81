#include "entity/core/LocatorComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/LocatorComponentManager.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/OriginRows.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/WorldPosition.h"

namespace locator_component {

float NodeScale(const Entity* entity)
{
    const SceneNode* node = entity != nullptr ? entity->GetSceneNode() : nullptr;
    return node != nullptr ? node->GetScale() : 1.0f;
}

void NodeRotation(const Entity* entity, Matrix44* out)
{
    const SceneNode* node = entity != nullptr ? entity->GetSceneNode() : nullptr;
    const float none[3] = {0.0f, 0.0f, 0.0f};
    Matrix44::FromEulerAngles(out, node != nullptr ? node->GetRotation() : none);
}

// The entity's place as a matrix: absolute position, node rotation and node scale.
void EntityMatrix(const Entity* entity, Matrix44* out)
{
    WorldPosition position;
    entity->GetWorldPosition(&position);
    const Vector3 at = position.GetAbsolutePosition();
    const float translation[3] = {at.x, at.y, at.z};
    const SceneNode* node = entity->GetSceneNode();
    const float none[3] = {0.0f, 0.0f, 0.0f};
    Matrix44::FromTranslationRotationScale(out, translation, node != nullptr ? node->GetRotation() : none,
                                           node != nullptr ? node->GetScale() : 1.0f);
}

Vector3 TranslationOf(const Matrix44& m)
{
    return Vector3{m.m[3][0], m.m[3][1], m.m[3][2]};
}

}  // namespace locator_component

using namespace locator_component;

LocatorComponent::~LocatorComponent() = default;

bool LocatorComponent::Initialize(const ComponentBuildContext& context)
{
    m_locators.SetOwner(context.entity);
    if (m_manager != nullptr) {
        m_locators.SetAllocator(m_manager->GetRecordHeap());
    }
    m_model = context.entity != nullptr ? context.entity->Get<ModelComponent>() : nullptr;
    return true;
}

void LocatorComponent::AddModelHeightOffset(Vector3* vector) const
{
    const ModelComponentData* data = m_model != nullptr ? m_model->GetData() : nullptr;
    const DataRow* variant = data != nullptr ? data->variantRow : nullptr;
    if (vector != nullptr && variant != nullptr) {
        vector->y += RowFloat(variant, 17);
    }
}

void LocatorComponent::Shutdown(Entity* entity)
{
    (void)entity;
    m_locators.Reset();
}

bool LocatorComponent::FindLocator(int32_t locatorId, LocatorRef* out)
{
    if (LocatorRecord* own = m_locators.Find(locatorId)) {
        *out = {own, nullptr};
        return true;
    }
    if ((flags & kNoCarriedSearch) != 0 || m_manager == nullptr) {
        return false;
    }
    // The carried entities are those of the child-entity slots of the model data; only
    // characters' model components make those slots.
    const Entity* entity = GetEntity();
    const ModelComponent* model = m_model != nullptr ? m_model : (entity != nullptr ? entity->Get<ModelComponent>() : nullptr);
    if (model == nullptr) {
        return false;
    }
    for (uint32_t slot = 0; slot < kCarriedSlots; ++slot) {
        const uint32_t childId = model->GetChildEntityId(slot);
        LocatorComponent* carried = childId != 0 ? m_manager->Find(childId) : nullptr;
        if (carried == nullptr || carried == this) {
            continue;
        }
        if (LocatorRecord* record = carried->m_locators.Find(locatorId)) {
            *out = {record, carried->GetEntity()};
            return true;
        }
    }
    return false;
}

bool LocatorComponent::FindLocatorRecord(int32_t locatorId, LocatorRef* out)
{
    LocatorRecord* record = m_locators.FindWithTransformB(locatorId);
    if (record == nullptr) {
        return false;
    }
    *out = {record, nullptr};
    return true;
}

bool LocatorComponent::GetLocatorWorldPositionFromRef(const LocatorRef& ref, WorldPosition* out, uint32_t part)
{
    const Entity* owner = ref.owner != nullptr ? ref.owner : GetEntity();
    if (owner == nullptr || ref.record == nullptr) {
        return false;
    }
    Vector3 t = TranslationOf(part == 0 ? ref.record->transformA : ref.record->transformB) * NodeScale(owner);
    Matrix44 rotation;
    NodeRotation(owner, &rotation);
    Matrix44::TransformPointInPlace(&t, rotation);
    WorldPosition base;
    owner->GetWorldPosition(&base);
    WorldPosition::Offset(out, base, t);
    return true;
}

bool LocatorComponent::GetLocatorOffset(int32_t locatorId, Vector3* out)
{
    LocatorRef ref;
    if (!FindLocator(locatorId, &ref)) {
        return false;
    }
    if (ref.owner == nullptr) {
        *out = TranslationOf(ref.record->transformA) * NodeScale(GetEntity());
        return true;
    }
    WorldPosition at;
    WorldPosition self;
    GetLocatorWorldPositionFromRef(ref, &at, 0);
    GetEntity()->GetWorldPosition(&self);
    WorldPosition::Difference(out, self, at);
    return true;
}

bool LocatorComponent::GetLocatorWorldPosition(int32_t locatorId, WorldPosition* out)
{
    LocatorRef ref;
    return FindLocator(locatorId, &ref) && GetLocatorWorldPositionFromRef(ref, out, 0);
}

bool LocatorComponent::GetLocatorRotation(int32_t locatorId, float angles[3])
{
    WorldPosition unused;
    return GetLocatorWorldPositionAndRotation(locatorId, &unused, angles);
}

bool LocatorComponent::GetLocatorWorldPositionAndRotation(int32_t locatorId, WorldPosition* position, float angles[3])
{
    LocatorRef ref;
    if (!FindLocator(locatorId, &ref)) {
        return false;
    }
    GetLocatorWorldPositionFromRef(ref, position, 0);
    const Entity* owner = ref.owner != nullptr ? ref.owner : GetEntity();
    Matrix44 rotation;
    NodeRotation(owner, &rotation);
    Matrix44 combined;
    Matrix44::MultiplyAffineInto(&combined, ref.record->transformA, rotation);
    Matrix44::ToEulerAngles(combined, angles);
    return true;
}

bool LocatorComponent::GetLocatorTransform(int32_t locatorId, Matrix44* out)
{
    LocatorRef ref;
    if (!FindLocator(locatorId, &ref)) {
        return false;
    }
    if (ref.owner == nullptr) {
        *out = ref.record->transformA;
        return true;
    }
    Matrix44 carrier;
    Matrix44 self;
    EntityMatrix(ref.owner, &carrier);
    EntityMatrix(GetEntity(), &self);
    Matrix44::InverseWithDeterminantCopy(&self, Matrix44::Determinant3x3(self));
    Matrix44 inCarrier;
    Matrix44::MultiplyAffineInto(&inCarrier, ref.record->transformA, carrier);
    Matrix44::MultiplyAffineInto(out, inCarrier, self);
    return true;
}

bool LocatorComponent::GetLocatorLocalTransform(int32_t locatorId, Matrix44* out)
{
    LocatorRef ref;
    if (!FindLocator(locatorId, &ref)) {
        return false;
    }
    *out = ref.record->localRotation;
    out->SetTranslation(ref.record->position);
    return true;
}

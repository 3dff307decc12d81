#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/components/PushAccumulator.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"

namespace {

constexpr uint32_t kCharacterTable = 26;
constexpr uint32_t kWeightColumn = 10;
constexpr uint32_t kReferenceSpeedColumn = 3;
constexpr float kObjectWeight = 9.16666614e10f;
constexpr float kDefaultWeight = 100.0f;

// The gait of a positive speed s (scaled) by the gait speeds.
int32_t GaitOfSpeed(const CharacterComponent& c, float s)
{
    for (int32_t gait = 1; gait <= 3; ++gait) {
        if (s <= c.GetGaitSpeed(gait)) {
            return gait;
        }
    }
    return 4;
}

}  // namespace

float CharacterComponent::GetSpeedLimit() const
{
    const uint32_t first = (movement.limitFlags & MovementParameters::kLimitIgnoreFirstSlots) != 0 ? 2 : 0;
    float limit = 0.0f;
    for (uint32_t i = first; i < MovementParameters::kSpeedLimitSlots; ++i) {
        const float v = movement.speedLimits[i];
        if (v > 0.0f && (limit == 0.0f || v < limit)) {
            limit = v;
        }
    }
    return limit;
}

float CharacterComponent::GetGaitSpeed(int32_t gait) const
{
    switch (gait) {
    case 1:
        return movement.GetGaitSpeed1();
    case 2:
        return movement.GetGaitSpeed2();
    case 3:
        return movement.GetGaitSpeed3();
    case 4:
        return movement.GetGaitSpeed4();
    default:
        return 0.0f;
    }
}

int32_t CharacterComponent::GetGait() const
{
    const float s = movement.currentSpeed * movement.scale;
    return s <= kGameplayEpsilon ? 0 : GaitOfSpeed(*this, s);
}

int32_t CharacterComponent::GetMoveGait() const
{
    const float s = movement.currentSpeed * movement.scale;
    return s <= 0.0f ? 0 : GaitOfSpeed(*this, s);
}

float CharacterComponent::GetGaitSpeedRatio(int32_t gait) const
{
    // A missing row (or one without a reference speed) would divide by zero.
    const float reference = RowFloat(movement.row, kReferenceSpeedColumn);
    if (!(reference > kGameplayEpsilon)) {
        return 0.0f;
    }
    return GetGaitSpeed(gait) / reference;
}

bool CharacterComponent::CanUseGait1() const
{
    return CanPerformInChain(2) && IsGameFeatureAllowed(3);
}

bool CharacterComponent::CanUseGait2() const
{
    if (!CanPerformInChain(3) || !IsGameFeatureAllowed(4) || maxGait < 2) {
        return false;
    }
    const float limit = GetSpeedLimit();
    return limit == 0.0f || GetGaitSpeed(1) < limit;
}

bool CharacterComponent::CanUseGait3() const
{
    if (!CanPerformInChain(4) || !IsGameFeatureAllowed(5) || maxGait < 3) {
        return false;
    }
    const float limit = GetSpeedLimit();
    return limit == 0.0f || GetGaitSpeed(2) < limit;
}

bool CharacterComponent::IsTopGaitAllowed() const
{
    return (flags & kTopGaitAlways) != 0 || (CanPerformInChain(5) && IsGameFeatureAllowed(6) && maxGait >= 4);
}

bool CharacterComponent::CanUseTopGait() const
{
    if ((flags & kTopGaitAlways) != 0) {
        return true;
    }
    if (!IsTopGaitAllowed()) {
        return false;
    }
    const float limit = GetSpeedLimit();
    return limit == 0.0f || GetGaitSpeed(3) < limit;
}

void CharacterComponent::AddMotion(const Vector3& delta)
{
    motionDelta.x += delta.x;
    motionDelta.y += delta.y;
    motionDelta.z += delta.z;
}

void CharacterComponent::Teleport(const WorldPosition& position, const Vector3& rotation)
{
    // A pending snap goes to the new place, without a sweep on the way.
    if (body != nullptr && (body->flags & CharacterBodyComponent::kMoveTargetPending) != 0) {
        moveTarget.position = position;
        moveTarget.yaw = rotation.y;
        moveTarget.mode = 1;
    }
    movement.currentSpeed = 0.0f;
    motionDelta = Vector3{};
    SetRotation(rotation);
    ResetAirState();
    // A trail or conditional step must not span the jump.
    for (FootContact& contact : footContacts) {
        contact.remembered[0] = WorldPosition{};
        contact.remembered[1] = WorldPosition{};
    }
}

float CharacterComponent::GetWeight() const
{
    const Entity* entity = selfEntity != nullptr ? selfEntity : GetEntity();
    const uint32_t origin = entity != nullptr ? entity->GetOriginId() : 0;
    switch (origin >> 24) {
    case 1: {
        const DataRow* row = (flags & kCharacterRowValid) != 0 ? characterRow : nullptr;
        if (row == nullptr) {
            row = FindTableRow(kCharacterTable, origin & 0xFFFFFFu);
        }
        return RowFloat(row, kWeightColumn);
    }
    case 2:
        return kObjectWeight;
    default:
        return kDefaultWeight;
    }
}

uint32_t CharacterComponent::GetPushClass() const
{
    for (uint32_t id : pushClassOverrides) {
        if (id != 0) {
            return id;
        }
    }
    return pushClassRowId;
}

bool CharacterComponent::GetPushRatios(float* selfRatio, float* otherRatio, float ownMass,
                                       const CharacterComponent& other, float otherMass) const
{
    constexpr uint32_t kPushClassTable = 621;
    *selfRatio = 1.0f;
    *otherRatio = 0.0f;
    const uint32_t ownClass = GetPushClass();
    const uint32_t otherClass = other.GetPushClass();
    return ComputePushRatios(FindTableRow(kPushClassTable, ownClass), ownClass, ownMass,
                             FindTableRow(kPushClassTable, otherClass), otherClass, otherMass, selfRatio, otherRatio);
}

// The animation component's per-frame operations: update, root motion, physics read-back,
// slope query and the physics character's reference position.
#include <cmath>

#include "entity/character/DetailLevelComponent.h"
#include "entity/components/AnimationComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "physics/CharacterProxy.h"
#include "physics/PhysicsCharacter.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Quaternion.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/WorldPosition.h"
#include "render/GraphicsParameterManager.h"
#include "story/CharacterAnimationBinding.h"
#include "world/DetailLevelRecord.h"

namespace animation_frame {

constexpr uint32_t kResetSlotMain = 34;
constexpr uint32_t kResetSlotA = 28;
constexpr uint32_t kResetSlotB = 30;
constexpr int32_t kSlopeSlot = 30;

bool SlotCounts(CharacterTimelinePlayer& player, int32_t slotId, bool full)
{
    TimelineSlot* slot = player.FindSlot(slotId);
    return slot != nullptr && (full || slot->active);
}

bool IsAllyOf(EntityId id)
{
    if (g_playerController != nullptr && g_playerController->controlledEntityId == id) {
        return true;
    }
    return g_partySystem != nullptr && g_partySystem->IsAlly(id);
}

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// How far the body's shape reaches above its position: a capsule its half length and radius,
// a sphere its radius.
float ShapeLift(const CharacterBodyComponent& body)
{
    const CharacterProxy* proxy = body.GetCollisionBody();
    if (proxy == nullptr) {
        return 0.0f;
    }
    switch (proxy->shape.kind) {
    case ShapeDescKind::Capsule: return proxy->shape.params.capsule.halfLength + proxy->shape.params.capsule.radius;
    case ShapeDescKind::Sphere: return proxy->shape.params.sphere.radius;
    default: return 0.0f;
    }
}

}  // namespace animation_frame

using namespace animation_frame;

bool AnimationComponent::Update(const DeltaTimer& time)
{
    Entity* entity = GetEntity();
    CharacterAnimationBinding* binding = m_active;
    if (entity == nullptr || binding == nullptr || entity->IsBeingRemoved() ||
        (binding->flags & CharacterAnimationBinding::kFlagDisabled) != 0) {
        return false;
    }
    PhysicsCharacter* physics = binding->GetPhysicsCharacter();
    if (physics != nullptr) {
        physics->SetFrameTime(time);
        uint8_t visible = (entity->GetStateBits() & 1) == 0 ? 1 : 0;
        if (m_detailLevel != nullptr) {
            const DetailLevelRecord* record = m_detailLevel->GetRecord();
            const uint32_t recordFlags = record != nullptr ? record->flags : 0;
            const int8_t level = record != nullptr ? record->currentLevel : 0;
            physics->SetLodLevel(level, (recordFlags & DetailLevelRecord::kNearCamera) != 0 ? 1 : 0);
            physics->SetLodLevel2(level, (recordFlags & DetailLevelRecord::kForcedTaken) != 0 ? 1 : 0);
            visible = (recordFlags & DetailLevelRecord::kVisible) != 0 ? 1 : 0;
        }
        physics->SetVisible(visible);
        physics->SetUpdateMode((flags & kPhysicsFlag) != 0 ? 1 : 0);
        physics->SetAlly(IsAllyOf(entity->GetId()));
    }

    bool result = false;
    RootMotion motion;
    if (m_player.paused == 0) {
        const double dt = (m_player.playFlags & CharacterTimelinePlayer::kFrozenFlag) != 0
                              ? 0.0
                              : time.DeltaSeconds() * static_cast<double>(m_player.speed);
        m_player.AdvanceClock(dt > 0.0 ? dt : 0.0);
        // The timelines' root motion is collected here once they carry it; until then the
        // records stay zero.
        result = true;
    }
    ApplyRootMotion(motion);
    if (physics != nullptr) {
        physics->SetPoseSource(binding->GetPoseSource());
    }
    if ((flags & kPoseResetRequested) != 0) {
        const bool full = (flags & kFullPoseReset) != 0;
        m_player.SendToSlots(31);
        uint32_t mask = SlotCounts(m_player, kResetSlotMain, full) ? 4043u : 4059u;
        if (SlotCounts(m_player, kResetSlotA, full)) {
            mask ^= 1u;
        }
        if (SlotCounts(m_player, kResetSlotB, full)) {
            mask ^= 2u;
        }
        binding->SyncWorldTransform(!full);
        if (physics != nullptr) {
            physics->ResetPose(mask);
        }
        flags &= ~(kPoseResetRequested | kFullPoseReset);
        result = true;
    } else if (hold != 0) {
        binding->SyncWorldTransform(false);
    }
    return result;
}

void AnimationComponent::ApplyRootMotion(const RootMotion& motion)
{
    CharacterComponent* character = GetEntity() != nullptr ? GetEntity()->GetCharacterComponent() : nullptr;
    const RootMotionRecord& first = motion.records[0];
    const RootMotionRecord& second = motion.records[1];
    Vector3 rotation = second.rotation;
    if (motion.useFirst != 0) {
        rotation = Vector3{rotation.x + first.rotation.x, rotation.y + first.rotation.y, rotation.z + first.rotation.z};
    }
    if (Length(rotation) > 0.0f) {
        if (character != nullptr) {
            character->SetYaw(character->GetYaw() + rotation.y);
            character->SetTargetYaw(character->facing.GetCurrentYaw() + second.targetYawChange, false);
        } else if (m_body != nullptr) {
            m_body->targetRotation =
                Vector3{m_body->targetRotation.x + rotation.x, m_body->targetRotation.y + rotation.y,
                        m_body->targetRotation.z + rotation.z};
        }
    }
    Vector3 sum;
    bool summed = false;
    for (uint32_t i = 0; i < 2; ++i) {
        const RootMotionRecord& record = motion.records[i];
        if ((i == 0 && motion.useFirst == 0) || !(Length(record.translation) > 0.0f)) {
            continue;
        }
        Vector3 t = record.translation;
        if (character != nullptr && record.local == 0) {
            const float yaw = character->facing.GetCurrentYaw();
            const Quaternion turn{0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f)};
            Quaternion::RotateVectorInPlace(&t, turn);
        }
        sum = Vector3{sum.x + t.x, sum.y + t.y, sum.z + t.z};
        summed = true;
    }
    if (!summed) {
        return;
    }
    if (character != nullptr) {
        character->motionDelta = Vector3{character->motionDelta.x + sum.x, character->motionDelta.y + sum.y,
                                         character->motionDelta.z + sum.z};
    } else if (m_body != nullptr) {
        m_body->targetPosition.local = Vector3{m_body->targetPosition.local.x + sum.x, m_body->targetPosition.local.y + sum.y,
                                               m_body->targetPosition.local.z + sum.z};
    }
}

void AnimationComponent::ReadPhysicsState(bool timeAdvanced)
{
    Entity* entity = GetEntity();
    CharacterAnimationBinding* binding = m_active;
    if (binding == nullptr || entity == nullptr || (binding->flags & CharacterAnimationBinding::kFlagDisabled) != 0 ||
        entity->IsBeingRemoved()) {
        return;
    }
    PhysicsCharacter* physics = binding->GetPhysicsCharacter();
    if (physics != nullptr) {
        physics->ReleaseQueuedHandles();
    }
    if (m_player.paused == 0) {
        m_player.TellLayersTimeAdvanced(timeAdvanced);
    }
    if (!timeAdvanced) {
        return;
    }
    m_player.StepTracks();
    m_player.ResolvePose(0);
    if ((flags & kReadContactValues) == 0) {
        return;
    }
    float values[2] = {};
    const uint32_t count = physics != nullptr ? physics->ReadContactValues(values, 2) : 0;
    binding->contactCount = count;
    for (uint32_t i = 0; i < 2; ++i) {
        binding->contactValues[i] = i < count ? values[i] : 0.0f;
        binding->contactValid[i] = i < count ? 1 : 0;
    }
}

bool AnimationComponent::GetSlopeAngle(float* out) const
{
    const PhysicsCharacter* physics = m_active != nullptr ? m_active->GetPhysicsCharacter() : nullptr;
    Vector3 direction;
    if (out == nullptr || physics == nullptr || const_cast<CharacterTimelinePlayer&>(m_player).FindSlot(kSlopeSlot) == nullptr ||
        !physics->QuerySlopeDirection(&direction)) {
        return false;
    }
    const float length = Length(direction);
    if (!(length > 0.0f)) {
        return false;
    }
    // The angle between +z and the direction, less a right angle.
    const float cosine = direction.z / length;
    *out = std::acos(cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine)) - 1.5707964f;
    return true;
}

void AnimationComponent::SyncPhysicsPosition()
{
    Entity* entity = GetEntity();
    CharacterAnimationBinding* binding = m_active;
    if (binding == nullptr || entity == nullptr || (binding->flags & CharacterAnimationBinding::kFlagDisabled) != 0 ||
        entity->IsBeingRemoved()) {
        return;
    }
    binding->SyncWorldTransform(false);
    WorldPosition place;
    entity->GetWorldPosition(&place);
    Vector3 position = place.local;
    if (m_body != nullptr) {
        position = m_body->targetPosition.local;
        position.y += ShapeLift(*m_body);
    }
    if (PhysicsCharacter* physics = binding->GetPhysicsCharacter()) {
        physics->SetReferencePosition(position);
    }
}

Vector3 AnimationComponent::GetLightingSamplePoint() const
{
    Vector3 point;
    if (m_locators != nullptr && m_locators->GetLocatorOffset(kLightingLocator, &point)) {
        return point;
    }
    if (m_body != nullptr) {
        point.y += ShapeLift(*m_body);
    }
    return point;
}

void AnimationComponent::SampleLighting()
{
    ResetLightingSample();
    Entity* entity = GetEntity();
    const GraphicsParameterManager* graphics = g_graphicsParameterManager;
    if (entity == nullptr || graphics == nullptr) {
        return;
    }
    lightingHandle =
        graphics->SampleLighting(entity->GetWorldIndex(), GetLightingSamplePoint(), entity->GetSceneNode(), lightingSample);
}

void AnimationComponent::PlaceSceneNode()
{
    Vector3 offset;
    if (m_node == nullptr || m_locators == nullptr || !m_locators->GetLocatorOffset(kNodePlaceLocator, &offset)) {
        return;
    }
    const float position[3] = {offset.x, offset.y, offset.z};
    m_node->SetPosition(position);
}

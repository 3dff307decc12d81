#include "entity/character/BodyLayerSwitchComponent.h"

#include "entity/character/CharacterSide.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/OriginRows.h"
#include "physics/CollisionBody.h"
#include "physics/CollisionQueryManager.h"
#include "platform/scene/SceneNode.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr uint32_t kObjectOriginKind = 2;
constexpr uint32_t kObjectTable = 37;
constexpr uint32_t kObjectFadeChannel = 1;
constexpr float kObjectFadeSeconds = 0.25f;
// The grounding ray: from 1.5 above the object, 3 down, against layer mask 1.
constexpr float kGroundRayRise = 1.5f;
constexpr float kGroundRayLength = 3.0f;
constexpr uint64_t kGroundLayerMask = 1;

}  // namespace

bool BodyLayerSwitchComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity;
    if (entity == nullptr || OriginKind(entity->GetOriginId()) != kObjectOriginKind) {
        return false;
    }
    m_objectRow = FindTableRow(kObjectTable, OriginRowId(entity->GetOriginId()));
    if (auto* states = Entity::GetCharacterStateComponent(entity)) {
        states->AddHandler(&m_handler);
    }
    const bool noFade = context.request != nullptr && context.request->HasFlag(kCreateNoFadeIn);
    flags = noFade ? (flags & ~kFadeIn) : (flags | kFadeIn);
    return true;
}

void BodyLayerSwitchComponent::Shutdown(Entity* entity)
{
    if (auto* states = Entity::GetCharacterStateComponent(entity)) {
        states->RemoveHandler(&m_handler);
    }
}

bool BodyLayerSwitchComponent::AddBody(CollisionBody* body)
{
    if (body == nullptr || m_count == kMaxBodies) {
        return false;
    }
    m_bodies[m_count++] = body;
    body->SetLayerEnabled(kLayer, IsLayerOn());
    return true;
}

void BodyLayerSwitchComponent::SetLayerOn(bool on)
{
    flags = on ? (flags | kLayerOn) : (flags & ~kLayerOn);
    for (uint32_t i = 0; i < m_count; ++i) {
        m_bodies[i]->SetLayerEnabled(kLayer, on);
    }
}

void BodyLayerSwitchComponent::SetCollisionEnabled(bool on)
{
    if (IsLayerOn() != on) {
        SetLayerOn(on);
    }
}

bool BodyLayerSwitchComponent::SnapToGround()
{
    Entity* entity = GetEntity();
    if (entity == nullptr) {
        return true;
    }
    if (entity->layoutId != 0 && g_placedObjectRegistry != nullptr) {
        if (const PlacedObjectPart* part = g_placedObjectRegistry->FindPartChecked(entity->layoutId)) {
            const ObjectSpawnPart* spawn = part->AsObjectSpawn();
            if (spawn != nullptr && (spawn->fixedPlacement != 0 || spawn->grounding == 0)) {
                return true;
            }
        }
    }
    if (const CharacterSide* character = GetCharacterSide()) {
        if (character->GetGroundContactCount(*entity) > 0) {
            return false;
        }
    }
    if (g_collisionQueryManager == nullptr) {
        return true;
    }
    WorldPosition start;
    entity->GetWorldPosition(&start);
    start.local.y += kGroundRayRise;
    CollisionResults<CollisionRayHit, 1> hits;
    if (g_collisionQueryManager->CastRay(0.0f, start, Vector3{0.0f, -kGroundRayLength, 0.0f}, kGroundLayerMask, 0, 0,
                                         &hits) == 0) {
        return true;
    }
    WorldPosition ground = start;
    ground.sector = hits[0].sector;
    ground.local = hits[0].point;
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    if (const SceneNode* node = entity->GetSceneNode()) {
        for (int i = 0; i < 3; ++i) {
            rotation[i] = node->GetRotation()[i];
        }
    }
    entity->SetWorldTransform(ground, rotation, 0);
    return true;
}

void BodyLayerSwitchComponent::OnBeforeActivation()
{
    SetCollisionEnabled(true);
    if ((flags & kFadeIn) == 0 || GetEntity() == nullptr) {
        return;
    }
    if (auto* fade = GetEntity()->Get<FadeComponent>()) {
        fade->SetChannelAlpha(kObjectFadeChannel, 0.0f);
        fade->FadeInChannel(kObjectFadeChannel, kObjectFadeSeconds);
    }
}

void BodyLayerSwitchComponent::GroundingStep(bool stageActive)
{
    flags = stageActive ? (flags | kStageActive) : (flags & ~kStageActive);
    if ((flags & kGrounded) == 0 && stageActive && SnapToGround()) {
        flags |= kGrounded;
    }
}

#include "entity/core/FollowerLightComponent.h"

#include <algorithm>
#include <cmath>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/AttachedRenderModelComponent.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/FollowerLightCharacterCalls.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/OriginRows.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CollisionResultList.h"
#include "physics/ShapeDesc.h"
#include "platform/scene/SceneNode.h"
#include "render/RenderModelComponent.h"
#include "vfx/EffectInstance.h"

namespace {

constexpr float kAppearDelay = 0.7f;
constexpr float kShowDelay = 0.3f;
constexpr float kProxyDelay = 0.5f;
constexpr float kRemoveDelay = 1.0f;
constexpr float kFadeOutTime = 2.0f;

// The companion's effect table: the path in column 1 of row 6 of data table 454.
constexpr uint32_t kEffectTableTable = 454;
constexpr uint32_t kEffectTableRow = 6;
constexpr uint32_t kEffectTablePathAt = 4;
// The effect follows the companion with this attach kind; group 0 goes when the light goes.
constexpr uint32_t kEffectFollowKind = 2;
constexpr uint32_t kEffectVisibilityCondition = 1;
// The light: a render object of kind 2; its parameter value while it is still hidden.
constexpr uint32_t kLightModelKind = 2;
constexpr float kHiddenLightValue = 0.2f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The companion's proxy: a small capsule.
constexpr float kProxyRadius = 0.3f;
constexpr float kProxyHalfHeight = 0.03f;
constexpr int32_t kProxyFilter = 255;
constexpr float kProxyWeight = 1.0f;
// The owner slows down over this long while the light is on.
constexpr float kOwnerDeceleration = 1.5f;
// Sweeps: layer 1 for the placement point, layer 8 for pulling a stray companion back.
constexpr uint64_t kPlacementLayers = 1;
constexpr uint64_t kReplaceLayers = 8;
constexpr float kAppearSweepRise = 1.0f;
constexpr float kPlacementSweepRise = 2.0f;
constexpr float kReplaceThresholdFactor = 1.5f;
constexpr float kReplacePullBack = 1.5f;
constexpr float kSettleHeightTolerance = 0.2f;
constexpr float kDegrees = 3.14159265f / 180.0f;

// `v` turned by `radians` about the vertical axis (0, 0, 1 turned by yaw y points along
// (sin y, 0, cos y)).
Vector3 TurnAboutUp(const Vector3& v, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Vector3{v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The owner's flat facing direction, unit length; +z when it has none.
Vector3 FacingOf(const Entity& owner)
{
    float forward[3] = {};
    owner.GetFlatForward(forward);
    Vector3 facing{forward[0], 0.0f, forward[2]};
    facing.Normalize();
    if (facing.LengthSquared() == 0.0f) {
        facing = Vector3{0.0f, 0.0f, 1.0f};
    }
    return facing;
}

}  // namespace

bool FollowerLightComponent::Initialize(const ComponentBuildContext& context)
{
    if (const Entity* owner = context.entity != nullptr ? context.entity : GetEntity()) {
        owner->GetWorldPosition(&placement);
    }
    speed = 0.0f;
    return true;
}

void FollowerLightComponent::Shutdown(Entity* entity)
{
    (void)entity;
    Reset();
}

void FollowerLightComponent::SetActive(uint8_t value, bool notify)
{
    if (IsActive() == (value != 0)) {
        return;
    }
    Entity* owner = GetEntity();
    const FollowerLightCharacterCalls* calls = GetFollowerLightCharacterCalls();
    if (owner != nullptr && calls != nullptr) {
        if (notify) {
            calls->PlayAction(*owner, value != 0 ? kSwitchOnAction : kSwitchOffAction, 0.0f);
        }
        calls->SetActionRestriction(*owner, kRestrictionBit, value != 0);
        if (value != 0) {
            calls->HoldDeceleration(*owner, kOwnerDeceleration);
        }
    }
    if (value == 1 && state != 0) {
        Reset();
    }
    timer = 0.0f;
    flags = value != 0 ? (flags | kActive) : (flags & ~kActive);
    flags |= kFadeDirty;
    flags &= ~kSnapNext;
}

void FollowerLightComponent::SetShown(bool shown)
{
    if (effect != nullptr) {
        effect->SetVisibilityFlag(kEffectVisibilityCondition, shown);
    }
    lightShown = shown ? 1 : 0;
    if (light != nullptr) {
        light->SetVisible(shown);
    }
    if (shown) {
        flags |= kSnapNext;
    }
}

bool FollowerLightComponent::Reset()
{
    if (companionId >= 0 && g_entityManager != nullptr) {
        g_entityManager->DestroyEntity(static_cast<EntityId>(companionId));
    }
    companionId = -1;
    // The light is one of the companion's models and goes with it.
    light = nullptr;
    lightShown = 0;
    ReleaseEffect(true);
    state = 0;
    return true;
}

Entity* FollowerLightComponent::FindCompanion() const
{
    if (companionId < 0 || g_entityManager == nullptr) {
        return nullptr;
    }
    return g_entityManager->FindEntity(static_cast<EntityId>(companionId));
}

void FollowerLightComponent::OnCompanionCreated(void* target, const void*, Entity* entity, const EntityCreateInfo&)
{
    if (entity == nullptr) {
        return;
    }
    auto* self = static_cast<FollowerLightComponent*>(target);
    self->companionId = static_cast<int32_t>(entity->GetId());
    const DataTable* table = FindUsableTable(kEffectTableTable);
    const DataRow* row = table != nullptr ? table->FindRow(kEffectTableRow) : nullptr;
    const char* path = row != nullptr ? row->GetText(kEffectTablePathAt, *table) : nullptr;
    if (EffectComponent* effects = entity->Get<EffectComponent>(); effects != nullptr && path != nullptr && *path != 0) {
        effects->LoadEffectTable(path);
    }
    if (self->light == nullptr) {
        self->CreateLight(*entity);
    }
}

void FollowerLightComponent::CreateCompanion()
{
    const Entity* owner = GetEntity();
    if (owner == nullptr || g_entityManager == nullptr) {
        return;
    }
    EntityCreateInfo request;
    request.originId = kCompanionOrigin;
    WorldPosition position;
    owner->GetWorldPosition(&position);
    WorldPosition::Offset(&request.position, position, Vector3{0.0f, 1.0f, 0.0f});
    if (const SceneNode* node = owner->GetSceneNode()) {
        std::copy_n(node->GetRotation(), 3, request.rotation);
        request.scale = node->GetScale();
    }
    request.callback = &OnCompanionCreated;
    request.callbackTarget = this;
    (void)g_entityManager->CreateEntityNow(request);
}

void FollowerLightComponent::CreateLight(Entity& companion)
{
    auto* models = companion.Get<AttachedRenderModelComponent>();
    if (models == nullptr) {
        return;
    }
    light = models->CreateModel(kLightModelKind, companion.GetFlags() & 1, false, nullptr);
    if (light == nullptr) {
        return;
    }
    lightShown = 0;
    light->SetVisible(false);
    PushLightParameters(kHiddenLightValue);
}

void FollowerLightComponent::PushLightParameters(float value)
{
    light->intensity = GetLightIntensity();
    light->colourTemperature = settings[kLightTemperature];
    light->colour = kWhite;
    light->factor = value;
    light->UpdateTransform();
}

void FollowerLightComponent::StartEffect()
{
    Entity* companion = FindCompanion();
    EffectComponent* effects = companion != nullptr ? companion->Get<EffectComponent>() : nullptr;
    EffectInstance* started = effects != nullptr ? effects->PlayEffect(kEffectId) : nullptr;
    if (started == nullptr) {
        return;
    }
    ReleaseEffect(true);
    effect = started;  // the caller's reference from PlayEffect
    effect->SetFollowEntity(static_cast<uint32_t>(companionId), kEffectFollowKind);
    effect->Start(0);
}

void FollowerLightComponent::ReleaseEffect(bool stop)
{
    if (effect == nullptr) {
        return;
    }
    if (stop) {
        effect->Stop();
    }
    effect->Release();
    effect = nullptr;
}

void FollowerLightComponent::AddProxy()
{
    Entity* companion = FindCompanion();
    auto* objects = companion != nullptr ? companion->Get<AttachedObjectComponent>() : nullptr;
    if (objects == nullptr) {
        return;
    }
    ShapeDesc capsule;
    capsule.SetCapsule(kProxyRadius, kProxyHalfHeight, kProxyFilter);
    CharacterProxy* proxy = objects->CreateProxy(capsule, Vector3{0.0f, 0.0f, 0.0f}, kProxyWeight);
    const FollowerLightCharacterCalls* calls = GetFollowerLightCharacterCalls();
    if (proxy != nullptr && calls != nullptr) {
        calls->BindCollisionBody(*companion, proxy);
    }
}

void FollowerLightComponent::RemoveLight()
{
    Entity* companion = FindCompanion();
    if (auto* models = companion != nullptr ? companion->Get<AttachedRenderModelComponent>() : nullptr;
        models != nullptr && light != nullptr) {
        models->DestroyModel(light);
    }
    light = nullptr;
    if (effect != nullptr) {
        const uint32_t group = 0;
        effect->DisableGroups(&group, 1);
    }
}

void FollowerLightComponent::Update(float seconds)
{
    if (state != 0 && state != 5) {
        timer += seconds;
    }
    switch (state) {
    case 0:
        if (IsActive()) {
            CreateCompanion();
            state = 1;
            timer = 0.0f;
        }
        break;
    case 1:
        if (timer >= kAppearDelay) {
            state = 2;
        }
        break;
    case 2:
        if (FindCompanion() != nullptr) {
            StartEffect();
            state = 3;
            timer = 0.0f;
        }
        break;
    case 3:
        if (timer >= kShowDelay) {
            if (light != nullptr) {
                lightShown = 1;
                light->SetVisible(true);
            }
            state = 4;
            timer = 0.0f;
        }
        break;
    case 4:
        if (timer >= kProxyDelay) {
            AddProxy();
            state = 5;
        }
        break;
    case 5:
        if (IsActive()) {
            fade = std::min(fade + seconds * kFadePerSecond, 1.0f);
            flags |= kFadeDirty;
        } else {
            state = 6;
            timer = 0.0f;
        }
        break;
    case 6:
        if (timer >= kRemoveDelay) {
            RemoveLight();
            state = 7;
            timer = 0.0f;
        }
        break;
    case 7:
        fade = std::max(fade - seconds * kFadePerSecond, 0.0f);
        flags |= kFadeDirty;
        if (timer >= kFadeOutTime) {
            Reset();
        }
        break;
    default:
        break;
    }

    if (light != nullptr && lightShown != 0 && (flags & kFadeDirty) != 0) {
        light->enabled[0] = light->enabled[1] = true;
        PushLightParameters(settings[kLightRadius]);
        flags &= ~kFadeDirty;
    }
    Entity* companion = FindCompanion();
    if (companion != nullptr && light != nullptr) {
        // The light sits on the companion itself (a light made without a parent node of its own
        // already uses the companion's node).
        SceneNode* node = light->GetSceneNode();
        SceneNode* body = companion->GetSceneNode();
        if (node != nullptr && body != nullptr && node != body) {
            if (node->GetParent() != body) {
                node->SetParentKeepWorld(body);
            }
            const float origin[3] = {0.0f, 0.0f, 0.0f};
            node->SetPosition(origin);
        }
    }
    if (state >= 2) {
        UpdatePlacement(seconds);
    }
}

WorldPosition FollowerLightComponent::ReferencePoint(const WorldPosition& ownerPosition) const
{
    WorldPosition reference;
    WorldPosition::Offset(&reference, ownerPosition, Vector3{0.0f, settings[kHeight], 0.0f});
    return reference;
}

WorldPosition FollowerLightComponent::Sweep(const WorldPosition& from, const WorldPosition& to, uint64_t layerMask) const
{
    Vector3 delta;
    WorldPosition::Difference(&delta, from, to);
    CollisionRayHit hit;
    if (g_collisionQueryManager == nullptr ||
        !g_collisionQueryManager->CastClosestHit(settings[kSweepRadius], from, delta, layerMask, &hit)) {
        return to;
    }
    WorldPosition at;
    at.sector = hit.sector != nullptr ? hit.sector : from.sector;
    at.local = hit.point;
    return at;
}

bool FollowerLightComponent::Replace()
{
    const Entity* owner = GetEntity();
    if (owner == nullptr || g_collisionQueryManager == nullptr) {
        return false;
    }
    WorldPosition ownerPosition;
    owner->GetWorldPosition(&ownerPosition);
    const WorldPosition reference = ReferencePoint(ownerPosition);
    Vector3 delta;
    WorldPosition::Difference(&delta, reference, placement);
    CollisionRayHit hit;
    if (!g_collisionQueryManager->CastClosestHit(settings[kSweepRadius], reference, delta, kReplaceLayers, &hit)) {
        return false;
    }
    // Back from the wall toward the owner, along the sweep.
    Vector3 back = delta;
    Vector3::SetLength(&back, kReplacePullBack * settings[kSweepRadius]);
    placement.sector = hit.sector != nullptr ? hit.sector : reference.sector;
    placement.local = hit.point - back;
    PlaceCompanion();
    return true;
}

void FollowerLightComponent::UpdatePlacement(float seconds)
{
    const Entity* owner = GetEntity();
    if (owner == nullptr) {
        return;
    }
    WorldPosition ownerPosition;
    owner->GetWorldPosition(&ownerPosition);
    Vector3 away;
    WorldPosition::Difference(&away, placement, ReferencePoint(ownerPosition));
    // Squared distance against a plain one: a stray beyond about 1.34 units at the defaults.
    if (away.LengthSquared() > kReplaceThresholdFactor * settings[kDistance] && Replace()) {
        return;
    }

    const Vector3 facing = FacingOf(*owner);
    if (state == 2 || state == 3) {
        WorldPosition point;
        auto* locators = owner->Get<LocatorComponent>();
        if (locators == nullptr || !locators->GetLocatorWorldPosition(kAppearLocator, &point)) {
            const Vector3 offset{settings[kStartOffsetX], settings[kStartOffsetY], settings[kStartOffsetZ]};
            WorldPosition::Offset(&point, ownerPosition, TurnAboutUp(offset, std::atan2(facing.x, facing.z)));
        }
        WorldPosition from;
        WorldPosition::Offset(&from, ownerPosition, Vector3{0.0f, kAppearSweepRise, 0.0f});
        target = Sweep(from, point, kPlacementLayers);
        placement = target;
        PlaceCompanion();
        return;
    }
    if (state == 7) {
        return;
    }

    // Beside the owner at the placement height, `angle` degrees off its facing.
    const Vector3 side = TurnAboutUp(facing, settings[kAngle] * kDegrees) * settings[kDistance];
    WorldPosition point;
    WorldPosition::Offset(&point, ownerPosition, side + Vector3{0.0f, settings[kHeight], 0.0f});
    WorldPosition from;
    WorldPosition::Offset(&from, ownerPosition, Vector3{0.0f, kPlacementSweepRise, 0.0f});
    target = Sweep(from, point, kPlacementLayers);
    if ((flags & kSnapNext) != 0) {
        flags &= ~kSnapNext;
        placement = target;
    } else {
        Steer(*owner, ownerPosition, seconds);
    }
    PlaceCompanion();
}

void FollowerLightComponent::Steer(const Entity& owner, const WorldPosition& ownerPosition, float seconds)
{
    Vector3 toTarget;
    WorldPosition::Difference(&toTarget, placement, target);
    const float d = toTarget.Length();
    const FollowerLightCharacterCalls* calls = GetFollowerLightCharacterCalls();
    const float ownerSpeed = calls != nullptr ? calls->GetSpeed(owner) : 0.0f;

    if ((flags & kSettled) != 0) {
        Vector3 toCompanion;
        WorldPosition::Difference(&toCompanion, ownerPosition, placement);
        const float horizontal = std::sqrt(Vector3::LengthSqXZ(toCompanion));
        const float heightGap = settings[kHeight] - toCompanion.y;
        Vector3 flat{toCompanion.x, 0.0f, toCompanion.z};
        flat.Normalize();
        const Vector3 facing = FacingOf(owner);
        const float degrees = std::acos(std::clamp(facing.Dot(flat), -1.0f, 1.0f)) / kDegrees;
        if (horizontal < settings[kSettleRadius] && std::fabs(heightGap) <= kSettleHeightTolerance &&
            degrees < settings[kFacingTolerance]) {
            return;
        }
        flags &= ~kSettled;
    }
    if (d < settings[kArriveRadius]) {
        speed = 0.0f;
        flags |= kSettled;
        return;
    }
    if (settings[kSpeedPerDistance] > 0.0f) {
        speed = std::min(std::max(d * settings[kSpeedPerDistance] + ownerSpeed * settings[kOwnerSpeedFactor],
                                  settings[kMinSpeed]),
                         settings[kMaxSpeed]);
    } else if (d < settings[kBrakeRadius] && ownerSpeed < speed) {
        speed = std::max(speed - seconds * speed / settings[kBrakeTime], settings[kMinSpeed]);
    } else {
        speed = std::min(speed + seconds * settings[kAcceleration] + seconds * ownerSpeed * settings[kOwnerSpeedFactor],
                         settings[kMaxSpeed]);
    }
    // Never past the target: a long frame would otherwise make it swing about.
    const float step = std::min(speed * seconds, d);
    if (step <= 0.0f) {
        return;  // already there (an arrive radius of 0 lets d reach 0)
    }
    const WorldPosition from = placement;
    WorldPosition::Offset(&placement, from, toTarget * (step / d));
}

void FollowerLightComponent::PlaceCompanion()
{
    Entity* companion = FindCompanion();
    const FollowerLightCharacterCalls* calls = GetFollowerLightCharacterCalls();
    if (companion != nullptr && calls != nullptr) {
        calls->PlaceBody(*companion, placement);
    }
}

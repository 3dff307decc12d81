#include "entity/core/FollowerLightComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"

namespace {

constexpr float kAppearDelay = 0.7f;
constexpr float kShowDelay = 0.3f;
constexpr float kProxyDelay = 0.5f;
constexpr float kRemoveDelay = 1.0f;
constexpr float kFadeOutTime = 2.0f;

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
    (void)notify;
    if (IsActive() == (value != 0)) {
        return;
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
    lightShown = shown ? 1 : 0;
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
    lightShown = 0;
    state = 0;
    return true;
}

void FollowerLightComponent::OnCompanionCreated(void* target, const void*, Entity* entity, const EntityCreateInfo&)
{
    if (entity != nullptr) {
        static_cast<FollowerLightComponent*>(target)->companionId = static_cast<int32_t>(entity->GetId());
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
    request.callback = &OnCompanionCreated;
    request.callbackTarget = this;
    (void)g_entityManager->CreateEntityNow(request);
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
        if (companionId >= 0) {
            state = 3;
            timer = 0.0f;
        }
        break;
    case 3:
        if (timer >= kShowDelay) {
            state = 4;
            timer = 0.0f;
        }
        break;
    case 4:
        if (timer >= kProxyDelay) {
            state = 5;
        }
        break;
    case 5:
        if (IsActive()) {
            fade = fade + seconds * kFadePerSecond < 1.0f ? fade + seconds * kFadePerSecond : 1.0f;
            flags |= kFadeDirty;
        } else {
            state = 6;
            timer = 0.0f;
        }
        break;
    case 6:
        if (timer >= kRemoveDelay) {
            state = 7;
            timer = 0.0f;
        }
        break;
    case 7:
        fade = fade - seconds * kFadePerSecond > 0.0f ? fade - seconds * kFadePerSecond : 0.0f;
        flags |= kFadeDirty;
        if (timer >= kFadeOutTime) {
            Reset();
        }
        break;
    default:
        break;
    }
}

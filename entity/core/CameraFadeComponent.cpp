#include "entity/core/CameraFadeComponent.h"

#include <algorithm>

#include "entity/core/ActionRequestComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "gameplay/PlayerController.h"

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

}  // namespace

bool CameraFadeComponent::Initialize(const ComponentBuildContext& context)
{
    fade = context.entity != nullptr ? context.entity->Get<FadeComponent>() : nullptr;
    actionRequest = context.entity != nullptr ? context.entity->Get<ActionRequestComponent>() : nullptr;
    return true;
}

void CameraFadeComponent::RequestFade(float distance, float nearDistance)
{
    if (fadeDistance > kEpsilon) {
        if (distance <= fadeDistance) {
            fadeFlags |= kRequested;
        }
        return;
    }
    const Entity* entity = GetEntity();
    const bool player = entity != nullptr && g_playerController != nullptr && entity->GetId() != 0 &&
                        entity->GetId() == g_playerController->controlledEntityId;
    const bool ruled = player || (entity != nullptr && entity->GetCategory() == kRuleOriginKind);
    if (!ruled || distance <= std::max(kMinimumNear, nearDistance)) {
        fadeFlags |= kRequested;
    }
}

void CameraFadeComponent::Step(bool suppressed)
{
    if (fade == nullptr) {
        return;
    }
    if (suppressed) {
        fade->SetChannelAlpha(kFadeChannel, 1.0f);
        fadeFlags &= ~(kShown | kHidden);
    } else if ((fadeFlags & kRequested) != 0 && (fadeFlags & kHidden) == 0) {
        fade->FadeOutChannel(kFadeChannel, kFadeSeconds);
        fadeFlags = (fadeFlags | kHidden) & ~kShown;
    } else if ((fadeFlags & kRequested) == 0 && (fadeFlags & kShown) == 0) {
        fade->FadeInChannel(kFadeChannel, kFadeSeconds);
        fadeFlags = (fadeFlags | kShown) & ~kHidden;
    }
    fadeFlags &= ~kRequested;
}

#include "entity/core/FadeComponent.h"
#include "entity/core/ModelComponent.h"

#include <algorithm>
#include <cmath>

#include "entity/core/Entity.h"
#include "entity/core/FadeComponentManager.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"

class AnimationComponent;
class LocatorComponent;

namespace fade_component {

constexpr float kEpsilon = 1.1920929e-7f;

}  // namespace fade_component

using fade_component::kEpsilon;

FadeComponent::~FadeComponent()
{
    ClearCells();
}

bool FadeComponent::IsDynamic() const
{
    const Entity* entity = GetEntity();
    return entity != nullptr && entity->HasFlag(kEntityFlag4);
}

float FadeComponent::GetCombinedAlpha() const
{
    float alpha = 1.0f;
    for (const FadeChannel& channel : m_channels) {
        alpha = std::min(alpha, channel.current);
    }
    return alpha;
}

void FadeComponent::ApplyChannelChange(float before)
{
    const float after = std::clamp(GetCombinedAlpha(), 0.0f, 1.0f);
    if (std::fabs(after - before) > kEpsilon) {
        ApplyAlpha(after);
    }
}

void FadeComponent::SetChannelAlpha(uint32_t channel, float alpha)
{
    if (channel >= kChannelCount) {
        return;
    }
    if (!IsDynamic()) {
        ApplyAlpha(alpha);
        return;
    }
    const float before = GetCombinedAlpha();
    FadeChannel& c = m_channels[channel];
    c.fade.elapsed = c.fade.duration;
    c.fadingIn = 0;
    c.fadingOut = 0;
    c.current = alpha;
    ApplyChannelChange(before);
}

void FadeComponent::StartChannelFade(FadeChannel& channel, float target, float seconds)
{
    channel.fade = {EasedValue::kLinear, channel.current, target, seconds, 0.0f};
}

void FadeComponent::FadeChannelTowards(uint32_t channel, float target, float seconds)
{
    if (channel >= kChannelCount) {
        return;
    }
    if (!IsDynamic()) {
        ApplyAlpha(target);
        return;
    }
    FadeChannel& c = m_channels[channel];
    const bool in = target > 0.5f;
    if ((in ? c.fadingIn : c.fadingOut) != 0) {
        return;
    }
    const float before = GetCombinedAlpha();
    if (seconds < kEpsilon) {
        c.fade.elapsed = c.fade.duration;
        c.current = target;
        c.fadingIn = 0;
        c.fadingOut = 0;
    } else {
        StartChannelFade(c, target, seconds);
        c.fadingIn = in ? 1 : 0;
        c.fadingOut = in ? 0 : 1;
    }
    ApplyChannelChange(before);
}

void FadeComponent::FadeOutChannel(uint32_t channel, float seconds)
{
    FadeChannelTowards(channel, 0.0f, seconds);
}

void FadeComponent::FadeInChannel(uint32_t channel, float seconds)
{
    FadeChannelTowards(channel, 1.0f, seconds);
}

void FadeComponent::ApplyAlpha(float alpha)
{
    for (FadeComponent* child : m_children) {
        child->SetChannelAlpha(kParentChannel, alpha);
    }
    ForEachItem([alpha](RenderItem* item) {
        if (RenderObject* object = item->GetRenderObject()) {
            object->SetOpacity(alpha);
        }
    });
}

void FadeComponent::UpdateFades(float seconds, bool fromParent)
{
    if (m_parent != nullptr && !fromParent) {
        return;
    }
    bool advanced = false;
    for (FadeChannel& c : m_channels) {
        EasedValue& fade = c.fade;
        if (!(fade.duration > 0.0f && fade.duration > fade.elapsed)) {
            continue;
        }
        advanced = true;
        fade.elapsed += seconds;
        c.current = fade.Evaluate();
        if (fade.elapsed < fade.duration) {
            continue;
        }
        if (c.pulseCount == 0) {
            c.fadingIn = 0;
            c.fadingOut = 0;
            continue;
        }
        // A pulse turns the finished fade around for as many halves as it has left.
        const float duration = fade.duration;
        if (c.fadingIn == 0) {
            if (duration < kEpsilon) {
                c.current = 1.0f;
            } else {
                StartChannelFade(c, 1.0f, duration);
            }
            c.fadingIn = 1;
            c.fadingOut = 0;
        } else if (c.fadingOut == 0) {
            if (duration < kEpsilon) {
                c.current = 0.0f;
            } else {
                StartChannelFade(c, 0.0f, duration);
            }
            c.fadingOut = 1;
            c.fadingIn = 0;
        }
        const uint8_t left = c.pulseCount--;
        if (left == 1) {
            fade.elapsed = fade.duration;
            c.current = 1.0f;
            c.fadingIn = 0;
            c.fadingOut = 0;
        }
    }
    if (advanced) {
        ApplyAlpha(GetCombinedAlpha());
    }
    for (FadeComponent* child : m_children) {
        child->UpdateFades(seconds, true);
    }
}

void FadeComponent::SetVisible(bool visible, bool inherited)
{
    const uint32_t bit = inherited ? kHiddenByAncestor : kHidden;
    flags = visible ? (flags & ~bit) : (flags | bit);
    for (FadeComponent* child : m_children) {
        child->SetVisible(visible, true);
    }
}

bool FadeComponent::LinkChild(FadeComponent* child)
{
    if (child == nullptr) {
        return false;
    }
    // A child that is this component or one of its ancestors would make the hierarchy a loop
    // (fades and visibility would recurse without end).
    for (const FadeComponent* ancestor = this; ancestor != nullptr; ancestor = ancestor->m_parent) {
        if (ancestor == child) {
            return false;
        }
    }
    if (child->m_parent == this) {
        return true;
    }
    if (child->m_parent != nullptr) {
        child->m_parent->UnlinkChild(child);
    }
    m_children.push_back(child);
    child->m_parent = this;
    if ((flags & kStateOff) != 0) {
        child->OnEntityStateBit(EntityStateChange{0, 0, 0});
    }
    if ((flags & kHidden) != 0) {
        child->SetVisible(false, true);
    }
    child->SetChannelAlpha(kParentChannel, GetCombinedAlpha());
    return true;
}

void FadeComponent::UnlinkChild(FadeComponent* child)
{
    if (child == nullptr || child->m_parent != this) {
        return;
    }
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
    if ((flags & kStateOff) != 0) {
        child->OnEntityStateBit(EntityStateChange{0, 1, 0});
    }
    if ((flags & kHidden) != 0) {
        child->SetVisible(true, true);
    }
    child->SetChannelAlpha(kParentChannel, 1.0f);
    child->m_parent = nullptr;
}

void FadeComponent::OnEntityStateBit(const EntityStateChange& change)
{
    flags = change.enable != 0 ? (flags & ~kReportedStateOff) : (flags | kReportedStateOff);
    const Entity* entity = GetEntity();
    const bool stateOff = entity != nullptr && entity->GetStateBits() != 0;
    flags = stateOff ? (flags | kStateOff) : (flags & ~kStateOff);
    ForEachItem([stateOff](RenderItem* item) {
        item->SetVisibleBit(!stateOff);
        if (RenderObject* object = item->GetRenderObject()) {
            object->SetVisible(item->GetVisibility());
        }
    });
}

bool FadeComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity;
    m_locator = entity != nullptr ? ComponentAs<LocatorComponent>(entity->GetComponent(g_componentTypeIndex<LocatorComponent>)) : nullptr;
    m_model = entity != nullptr ? ComponentAs<ModelComponent>(entity->GetComponent(g_componentTypeIndex<ModelComponent>)) : nullptr;
    m_animation = entity != nullptr ? ComponentAs<AnimationComponent>(entity->GetComponent(g_componentTypeIndex<AnimationComponent>)) : nullptr;
    renderKind = entity != nullptr ? static_cast<uint8_t>(entity->GetCategory()) : 0;
    return true;
}

void FadeComponent::AddShutdownCallback(ShutdownCallback callback, void* context)
{
    if (callback != nullptr) {
        m_shutdownCallbacks.push_back({callback, context});
    }
}

void FadeComponent::Shutdown(Entity* entity)
{
    (void)entity;
    std::vector<ShutdownEntry> callbacks;
    callbacks.swap(m_shutdownCallbacks);
    for (const ShutdownEntry& entry : callbacks) {
        entry.callback(entry.context, *this);
    }
    if (m_parent != nullptr) {
        m_parent->UnlinkChild(this);
    }
    while (!m_children.empty()) {
        UnlinkChild(m_children.back());
    }
    if (m_manager != nullptr) {
        m_manager->DequeueComponent(this);
    }
    m_moveListeners.clear();
    ClearCells();
    flags &= ~kRegistered;
}

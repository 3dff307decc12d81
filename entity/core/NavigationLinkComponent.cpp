#include "entity/core/NavigationLinkComponent.h"

#include "entity/core/ManagerFrameSteps.h"
#include "game/loop/FrameStepRegistry.h"
#include "nav/NavigationSystem.h"

NavigationLink* NavigationLinkComponent::CreateLink(const NavigationLinkRequest& request)
{
    if (g_navigationSystem == nullptr) {
        return nullptr;
    }
    return Keep(g_navigationSystem->CreateTwoPointLink(request.points[0], request.points[1], request.params[0],
                                                       request.flags[0], request.flags[1]),
                request);
}

NavigationLink* NavigationLinkComponent::CreateStripLink(const NavigationLinkRequest& request)
{
    if (g_navigationSystem == nullptr) {
        return nullptr;
    }
    return Keep(g_navigationSystem->CreateLink(request.points, request.params[0], request.flags[0], request.flags[1]),
                request);
}

NavigationLink* NavigationLinkComponent::Keep(NavigationLink* link, const NavigationLinkRequest& request)
{
    if (link == nullptr) {
        return nullptr;
    }
    m_sets[0] = request.params[0];
    m_sets[1] = request.params[1];
    for (NavigationLink*& slot : m_links) {
        if (slot == nullptr) {
            slot = link;
            return link;
        }
    }
    // Every slot is full: the link is not kept, and the service does not hold it either.
    g_navigationSystem->RemoveLink(link);
    return nullptr;
}

void NavigationLinkComponent::RemoveLink(NavigationLink* link)
{
    for (NavigationLink*& slot : m_links) {
        if (slot != nullptr && slot == link) {
            if (g_navigationSystem != nullptr) {
                g_navigationSystem->RemoveLink(link);
            }
            slot = nullptr;
            return;
        }
    }
}

void NavigationLinkComponent::SetLinkFlag(uint32_t bit, bool on)
{
    for (NavigationLink* link : m_links) {
        if (link != nullptr) {
            link->SetFlag(bit, on);
        }
    }
}

void NavigationLinkComponent::Shutdown(Entity*)
{
    for (NavigationLink* link : m_links) {
        if (link != nullptr) {
            RemoveLink(link);
        }
    }
}

void NavigationLinkComponent::ApplyRequestedSet()
{
    if (requestedSet == currentSet) {
        return;
    }
    currentSet = requestedSet;
    for (NavigationLink* link : m_links) {
        if (link != nullptr && link->handleValid && g_navigationSystem != nullptr) {
            g_navigationSystem->ApplyLinkParams(link, m_sets[currentSet & 1]);
        }
    }
}

uint32_t NavigationLinkComponent::GetLinkCount() const
{
    uint32_t count = 0;
    for (const NavigationLink* link : m_links) {
        count += link != nullptr ? 1 : 0;
    }
    return count;
}

NavigationLinkComponentManager::~NavigationLinkComponentManager()
{
    UnregisterStepsOf(this, {FrameStep::kComponentType20ManagerStep});
}

bool NavigationLinkComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate step;
    step.BindMember<NavigationLinkComponentManager, &NavigationLinkComponentManager::UpdatePhase>(this);
    RegisterFrameStep(FrameStep::kComponentType20ManagerStep, step);
    return true;
}

void NavigationLinkComponentManager::Release()
{
    UnregisterStepsOf(this, {FrameStep::kComponentType20ManagerStep});
    PooledComponentManager::Release();
}

void NavigationLinkComponentManager::UpdatePhase(DeltaTimer&)
{
    for (Component* component : GetLiveList()) {
        ComponentAs<NavigationLinkComponent>(component)->ApplyRequestedSet();
    }
}

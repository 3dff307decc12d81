#include "entity/core/AttachedObjectComponent.h"

#include "physics/CharacterProxy.h"

AttachedObjectComponent::~AttachedObjectComponent()
{
    SetProxy(nullptr);
}

void AttachedObjectComponent::Shutdown(Entity*)
{
    SetProxy(nullptr);
}

void AttachedObjectComponent::SetProxy(CharacterProxy* proxy)
{
    AssignCounted(m_proxy, proxy);
}

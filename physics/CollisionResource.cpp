#include "physics/CollisionResource.h"

#include "physics/PhysicsWorldSystem.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(CollisionResource, Resource);

CollisionResource::CollisionResource()
{
    if (PhysicsWorldSystem* system = PhysicsWorldSystem::Get())
        system->CountResource(1);
}

CollisionResource::~CollisionResource()
{
    if (PhysicsWorldSystem* system = PhysicsWorldSystem::Get())
        system->CountResource(-1);
}

Resource* CreateCollisionResource(void*, void*) { return new (std::nothrow) CollisionResource(); }

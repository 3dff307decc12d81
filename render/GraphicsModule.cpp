#include "render/GraphicsModule.h"

#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTableManager.h"
#include "game/jobs/GameJobSystem.h"
#include "physics/PhysicsStartup.h"

#include <new>

Resource* CreateTextResource(void*, void*)
{
    auto* resource = new (std::nothrow) Resource();
    if (resource)
        resource->SetFlags(Resource::kFlagLocalised);
    return resource;
}

Result GraphicsModule::Initialize()
{
    if (!DataTableManager::Get())
        DataTableManager::Create();
    // A second start-up finds the kind registered already (reported there); that stops nothing.
    if (ResourceManager* resources = ResourceManager::Get())
        resources->RegisterKind(ResourceFactory::Make(&CreateTextResource), "pzd");
    // The physics module, the physics world system and its step runner; the step takes the
    // game pool when it exists (otherwise at its first step).
    const Result physics = StartPhysics(g_gameJobSystem != nullptr ? g_gameJobSystem->GamePool() : nullptr);
    if (physics < 0)
        return ReportResult("GraphicsModule::Initialize", nullptr, physics, kLevelError);
    return 0;
}

void GraphicsModule::Shutdown()
{
    StopPhysics();
    // The destructor unloads the tables and clears the global pointer.
    delete DataTableManager::Get();
}

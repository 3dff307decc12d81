#include "render/GraphicsModule.h"

#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTableManager.h"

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
    return 0;
}

void GraphicsModule::Shutdown()
{
    // The destructor unloads the tables and clears the global pointer.
    delete DataTableManager::Get();
}

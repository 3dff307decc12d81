#include "render/resources/VegetationResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(VegetationResource, Resource);

Resource* VegetationResource::Create(void*, void*)
{
    return new (std::nothrow) VegetationResource();
}

#include "render/resources/PanbResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(PanbResource, Resource);

Resource* PanbResource::Create(void*, void*)
{
    return new (std::nothrow) PanbResource();
}

#include "render/resources/AtmosphereResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(AtmosphereResource, Resource);

Resource* AtmosphereResource::Create(void*, void*)
{
    return new (std::nothrow) AtmosphereResource();
}

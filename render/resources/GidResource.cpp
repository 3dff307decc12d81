#include "render/resources/GidResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(GidResource, Resource);

Resource* GidResource::Create(void*, void*)
{
    return new (std::nothrow) GidResource();
}

#include "render/resources/GsetResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(GsetResource, Resource);

Resource* GsetResource::Create(void*, void*)
{
    return new (std::nothrow) GsetResource();
}

#include "render/resources/GwbResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(GwbResource, Resource);

Resource* GwbResource::Create(void*, void*)
{
    return new (std::nothrow) GwbResource();
}

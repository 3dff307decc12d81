#include "render/resources/KerResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(KerResource, Resource);

Resource* KerResource::Create(void*, void*)
{
    return new (std::nothrow) KerResource();
}

#include "render/resources/MaterialResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(MaterialResource, Resource);

Resource* MaterialResource::Create(void*, void*)
{
    return new (std::nothrow) MaterialResource();
}

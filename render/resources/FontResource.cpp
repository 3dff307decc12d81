#include "render/resources/FontResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(FontResource, Resource);

Resource* FontResource::Create(void*, void*)
{
    return new (std::nothrow) FontResource();
}

#include "render/resources/TextureResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(TextureResource, Resource);

Resource* TextureResource::Create(void*, void*)
{
    return new (std::nothrow) TextureResource();
}

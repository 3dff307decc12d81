#include "render/resources/VfxFileResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(VfxFileResource, Resource);

Resource* VfxFileResource::Create(void*, void*)
{
    return new (std::nothrow) VfxFileResource();
}

#include "render/resources/SplineRopeResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(SplineRopeResource, Resource);

Resource* SplineRopeResource::Create(void*, void*)
{
    return new (std::nothrow) SplineRopeResource();
}

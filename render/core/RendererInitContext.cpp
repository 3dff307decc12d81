#include "render/core/RendererInitContext.h"

#include "data/resource/Resource.h"
#include "render/core/RenderPass.h"

void RendererInitContext::AddPendingResource(RenderPass* pass, Resource* resource)
{
    if (pass == nullptr || resource == nullptr || pass->GetInitContext() == nullptr)
        return;
    pass->GetInitContext()->Add(resource);
}

bool RendererInitContext::AllFinished() const
{
    for (const Resource* resource : m_resources)
        if (resource->GetLoadState() != 1)
            return false;
    return true;
}

#include "render/core/RenderPass.h"

#include "data/resource/ResourceManager.h"
#include "gpu/GpuDevice.h"
#include "data/path/PathHash.h"
#include "platform/jobs/JobWorkerPool.h"
#include "render/core/RenderJobPools.h"
#include "render/core/RendererInitContext.h"

TORVALE_DEFINE_RUNTIME_TYPE(RenderPass, TypedObject);

bool RenderPass::InitBase()
{
    if (GpuDevice* device = GpuDevice::Get())
        m_materialSlotId = static_cast<int16_t>(device->GetShaderNameTable(ShaderNameKind::kConstantBuffer).GetId("cMaterial"));
    return true;
}

Resource* RenderPass::RequestResource(const char* path)
{
    ResourceManager* resources = ResourceManager::Get();
    if (resources == nullptr || path == nullptr)
        return nullptr;
    char normalised[256];
    const char* name = ResourceManager::NormalisedOrNull(path, normalised);
    if (name == nullptr)
        return nullptr;
    Resource* resource = resources->Load(name, HashResourcePath(name), false);
    RendererInitContext::AddPendingResource(this, resource);
    return resource;
}

bool RenderPass::SubmitJob(Job* job)
{
    JobWorkerPool* pool = RenderJobPools::General();
    if (pool == nullptr || job == nullptr)
        return false;
    job->Rearm();
    return pool->Push(job);
}

#include "gpu/GpuResourceCreation.h"

#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuNativeResource.h"
#include "gpu/heap/GpuQuerySlot.h"
#include "gpu/heap/QueryManager.h"

namespace {

GpuResource* CreateBuffer(const GpuBufferDesc& desc, uint8_t usage)
{
    GpuResource* resource = MakeNativeGpuResource<GpuBufferImpl>(GpuObjectKind::kBuffer, usage, desc);
    if (resource != nullptr)
        resource->Implementation()->ScheduleFrameWork();
    return resource;
}

}  // namespace

GpuResource* CreateGpuVertexBuffer(const GpuBufferDesc& desc, uint8_t usage)
{
    return CreateBuffer(desc, usage);
}

GpuResource* CreateGpuConstantBuffer(const GpuBufferDesc& desc, uint8_t usage)
{
    return CreateBuffer(desc, usage);
}

GpuResource* CreateGpuStructuredBuffer(const GpuBufferDesc& desc, uint8_t usage)
{
    return CreateBuffer(desc, usage);
}

GpuObject* CreateGpuQuery(const GpuQueryDesc& desc)
{
    GpuDevice* device = GpuDevice::Get();
    if (desc.kind != GpuQueryDesc::kBinaryOcclusion || device == nullptr ||
        device->GetGraphicsApi() != NativeGpuDevice::kGraphicsApiNative || device->GetQueryManager() == nullptr)
        return nullptr;
    QueryManager* queries = device->GetQueryManager();
    const int32_t index = queries->AllocateQuery(QueryManager::kBinaryOcclusionPool);
    if (index < 0)
        return nullptr;
    GpuQuerySlot* query = NewGpuObject<GpuQuerySlot>(queries, index);
    if (query == nullptr) {
        queries->FreeQuery(index);
        return nullptr;
    }
    GpuObject::AddToLiveList(query);
    return query;
}

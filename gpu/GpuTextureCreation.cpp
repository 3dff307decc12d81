#include "gpu/GpuTextureCreation.h"

#include "gpu/GpuDevice.h"
#include "gpu/GpuNativeResource.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/heap/CpuDescriptorPool.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

namespace {

GpuTextureImpl* TextureOf(GpuResource* texture)
{
    if (texture == nullptr || texture->Kind() != GpuObjectKind::kTexture)
        return nullptr;
    return static_cast<GpuTextureImpl*>(texture->Implementation());
}

GpuView* CreateView(GpuViewKind kind, GpuResource* texture, const GpuViewDesc& desc)
{
    static constexpr uint8_t kBindFlag[] = {kGpuBindShaderResource, kGpuBindRenderTarget, kGpuBindUnorderedAccess};
    GpuDevice* device = GpuDevice::Get();
    GpuTextureImpl* implementation = TextureOf(texture);
    if (device == nullptr || implementation == nullptr || implementation->NativeResource() == nullptr ||
        (implementation->Desc().bindFlags & kBindFlag[static_cast<int>(kind)]) == 0)
        return nullptr;
    const host::gpu::DescriptorHeapType heapType =
        kind == GpuViewKind::kRenderTarget ? host::gpu::DescriptorHeapType::kRtv : host::gpu::DescriptorHeapType::kCbvSrvUav;
    CpuDescriptorPool* pool = device->GetDescriptorPool(heapType);
    host::gpu::Device* native = device->GetNativeDevice();
    if (pool == nullptr || native == nullptr)
        return nullptr;
    GpuView* view = NewGpuObject<GpuView>(kind, texture, desc.format);
    if (view == nullptr)
        return nullptr;
    const int32_t index = pool->Allocate(1);
    if (index < 0) {
        view->Release();  // never listed: destroyed at once, dropping its texture reference
        return nullptr;
    }
    view->HoldDescriptor(pool, index);
    view->WriteDescriptor();
    GpuObject::AddToLiveList(view);
    return view;
}

}  // namespace

namespace {
template <class Desc>
GpuResource* CreateTextureOf(const Desc& desc, uint8_t usage)
{
    GpuResource* texture = MakeNativeGpuResource<GpuTextureImpl>(GpuObjectKind::kTexture, usage, desc);
    if (texture != nullptr)
        texture->Implementation()->ScheduleFrameWork();
    return texture;
}
}  // namespace

GpuResource* CreateGpuTexture1D(const GpuTexture1DDesc& desc, uint8_t usage)
{
    return CreateTextureOf(desc, usage);
}

GpuResource* CreateGpuTexture(const GpuTexture2DDesc& desc, uint8_t usage)
{
    return CreateTextureOf(desc, usage);
}

GpuResource* CreateGpuTexture3D(const GpuTexture3DDesc& desc, uint8_t usage)
{
    return CreateTextureOf(desc, usage);
}

GpuResource* CreateGpuTextureCube(const GpuTextureCubeDesc& desc, uint8_t usage)
{
    return CreateTextureOf(desc, usage);
}

GpuView* CreateShaderResourceView(GpuResource* texture, const GpuViewDesc& desc)
{
    return CreateView(GpuViewKind::kShaderResource, texture, desc);
}

GpuView* CreateRenderTargetView(GpuResource* texture, const GpuViewDesc& desc)
{
    return CreateView(GpuViewKind::kRenderTarget, texture, desc);
}

GpuView* CreateUnorderedAccessView(GpuResource* texture, const GpuViewDesc& desc)
{
    return CreateView(GpuViewKind::kUnorderedAccess, texture, desc);
}

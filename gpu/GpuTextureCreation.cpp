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

GpuView* CreateView(GpuViewKind kind, GpuResource* resource, const GpuViewDesc& desc)
{
    if (GpuDevice::Get() == nullptr || resource == nullptr)
        return nullptr;
    GpuView* view = NewGpuObject<GpuView>(kind, resource, desc);
    if (view == nullptr)
        return nullptr;
    if (!view->Initialize()) {
        view->ReleaseContents();
        view->Release();  // never listed: destroyed at once, dropping its resource reference
        return nullptr;
    }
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

GpuView* CreateDepthStencilView(GpuResource* texture, const GpuViewDesc& desc)
{
    return CreateView(GpuViewKind::kDepthStencil, texture, desc);
}

GpuView* CreateReadOnlyDepthStencilView(GpuView* source, bool readOnlyStencil)
{
    if (GpuDevice::Get() == nullptr || source == nullptr)
        return nullptr;
    GpuView* view = NewGpuObject<GpuView>(GpuViewKind::kDepthStencil, nullptr, GpuViewDesc());
    if (view == nullptr)
        return nullptr;
    if (!view->InitializeReadOnly(source, readOnlyStencil)) {
        view->ReleaseContents();
        view->Release();
        return nullptr;
    }
    GpuObject::AddToLiveList(view);
    return view;
}

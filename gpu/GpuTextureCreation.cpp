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

GpuView* CreateView(GpuViewKind kind, GpuResource* resource, const GpuViewDesc& desc, uint8_t usage)
{
    if (GpuDevice::Get() == nullptr || resource == nullptr)
        return nullptr;
    GpuView* view = NewGpuObject<GpuView>(kind, resource, desc, usage);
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

GpuView* CreateShaderResourceView(GpuResource* texture, const GpuViewDesc& desc, uint8_t usage)
{
    return CreateView(GpuViewKind::kShaderResource, texture, desc, usage);
}

GpuView* CreateRenderTargetView(GpuResource* texture, const GpuViewDesc& desc, uint8_t usage)
{
    return CreateView(GpuViewKind::kRenderTarget, texture, desc, usage);
}

GpuView* CreateUnorderedAccessView(GpuResource* texture, const GpuViewDesc& desc, uint8_t usage)
{
    return CreateView(GpuViewKind::kUnorderedAccess, texture, desc, usage);
}

GpuView* CreateDepthStencilView(GpuResource* texture, const GpuViewDesc& desc, uint8_t usage)
{
    return CreateView(GpuViewKind::kDepthStencil, texture, desc, usage);
}

GpuView* CreateReadOnlyDepthStencilView(GpuView* source, bool readOnlyStencil)
{
    if (GpuDevice::Get() == nullptr || source == nullptr)
        return nullptr;
    GpuView* view = NewGpuObject<GpuView>(GpuViewKind::kDepthStencil, nullptr, GpuViewDesc(), source->Usage());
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

namespace {
GpuView* ViewOfNewTexture(GpuResource* texture, const GpuViewDesc& desc)
{
    if (texture == nullptr)
        return nullptr;
    GpuView* view = CreateShaderResourceView(texture, desc, texture->Usage());
    texture->Release();
    return view;
}
}  // namespace

GpuView* CreateTexture1DWithView(const GpuTexture1DDesc& desc, uint8_t usage)
{
    const GpuViewDesc view = desc.arraySize < 2 ? GpuViewDesc::Texture(desc.format, 2, 0, desc.mipCount)
                                                : GpuViewDesc::Texture(desc.format, 3, 0, desc.mipCount, 0, desc.arraySize);
    return ViewOfNewTexture(CreateGpuTexture1D(desc, usage), view);
}

GpuView* CreateTexture2DWithView(const GpuTexture2DDesc& desc, uint8_t usage)
{
    const GpuViewDesc view = desc.arraySize < 2 ? GpuViewDesc::Texture(desc.format, 4, 0, desc.mipCount)
                                                : GpuViewDesc::Texture(desc.format, 5, 0, desc.mipCount, 0, desc.arraySize);
    return ViewOfNewTexture(CreateGpuTexture(desc, usage), view);
}

GpuView* CreateTexture3DWithView(const GpuTexture3DDesc& desc, uint8_t usage)
{
    return ViewOfNewTexture(CreateGpuTexture3D(desc, usage), GpuViewDesc::Texture(desc.format, 8, 0, desc.mipCount));
}

GpuView* CreateTextureCubeWithView(const GpuTextureCubeDesc& desc, uint8_t usage)
{
    const GpuViewDesc view =
        desc.arraySize < 2 ? GpuViewDesc::Texture(desc.format, 9, 0, desc.mipCount)
                           : GpuViewDesc::Texture(desc.format, 10, 0, desc.mipCount, 0,
                                                  static_cast<uint16_t>(desc.arraySize / 6));
    return ViewOfNewTexture(CreateGpuTextureCube(desc, usage), view);
}

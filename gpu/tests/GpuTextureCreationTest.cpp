#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"

#include <gtest/gtest.h>

namespace {

constexpr GpuFormat kRgba8 = 660560;
constexpr GpuFormat kRgba16Float = 812128;

GpuTexture2DDesc OutputDesc(GpuFormat format, uint8_t bindFlags)
{
    GpuTexture2DDesc desc;
    desc.width = 64;
    desc.height = 32;
    desc.format = format;
    desc.bindFlags = bindFlags;
    return desc;
}

constexpr uint8_t kAllViews = kGpuBindShaderResource | kGpuBindRenderTarget | kGpuBindUnorderedAccess;

}  // namespace

TEST(GpuTextureCreationTest, WithoutADeviceNothingIsCreated)
{
    ASSERT_EQ(GpuDevice::Get(), nullptr);
    EXPECT_EQ(CreateGpuTexture(OutputDesc(kRgba8, kAllViews)), nullptr);
    EXPECT_EQ(CreateShaderResourceView(nullptr, GpuViewDesc{kRgba8}), nullptr);
}

TEST(GpuTextureCreationTest, TexturesAndTheirViewsLiveOnTheNativeDevice)
{
    GpuDevice* device = GpuDevice::Create();
    ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    host::gpu::Device* native = device->GetNativeDevice();
    ASSERT_NE(native, nullptr);
    const uint32_t deviceObjects = native->LiveObjectCount();

    for (GpuFormat format : {kRgba8, kRgba16Float}) {
        SCOPED_TRACE(format);
        GpuResource* texture = CreateGpuTexture(OutputDesc(format, kAllViews));
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->IsLive());
        EXPECT_EQ(texture->Kind(), GpuObjectKind::kTexture);
        auto* implementation = static_cast<GpuTextureImpl*>(texture->Implementation());
        ASSERT_NE(implementation->NativeResource(), nullptr);
        EXPECT_EQ(texture->AccountedSize(), implementation->NativeResource()->ByteSize());
        EXPECT_GE(texture->AccountedSize(), 64u * 32u * 4u);

        GpuView* views[] = {CreateShaderResourceView(texture, GpuViewDesc{format}),
                            CreateRenderTargetView(texture, GpuViewDesc{format}),
                            CreateUnorderedAccessView(texture, GpuViewDesc{format})};
        const GpuViewKind kinds[] = {GpuViewKind::kShaderResource, GpuViewKind::kRenderTarget,
                                     GpuViewKind::kUnorderedAccess};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(views[i], nullptr) << i;
            EXPECT_EQ(views[i]->ViewKind(), kinds[i]);
            EXPECT_EQ(views[i]->Texture(), texture);
            EXPECT_GE(views[i]->DescriptorIndex(), 0);
        }
        EXPECT_EQ(texture->ReferenceCount(), 4) << "each view holds its texture";
        // The texture goes only with its last view.
        texture->Release();
        for (GpuView* view : views)
            view->Release();
        EXPECT_EQ(native->LiveObjectCount(), deviceObjects);
    }

    // A view the texture was not made for is refused; so is a refused description.
    GpuResource* readOnly = CreateGpuTexture(OutputDesc(kRgba8, kGpuBindShaderResource));
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(CreateUnorderedAccessView(readOnly, GpuViewDesc{kRgba8}), nullptr);
    EXPECT_EQ(CreateRenderTargetView(readOnly, GpuViewDesc{kRgba8}), nullptr);
    EXPECT_EQ(readOnly->ReferenceCount(), 1);
    readOnly->Release();
    EXPECT_EQ(CreateGpuTexture(GpuTexture2DDesc{}), nullptr);  // no size, no format
    EXPECT_EQ(native->LiveObjectCount(), deviceObjects);
    EXPECT_EQ(native->GetValidator().ErrorCount(), 0u);

    device->Shutdown();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
}

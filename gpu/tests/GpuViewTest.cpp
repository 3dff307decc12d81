#include "gpu/GpuBuffer.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuLiveList.h"
#include "gpu/object/GpuResource.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/gpu/DescriptorHeap.h"

#include <gtest/gtest.h>

#include <vector>

namespace gpu_view_test {

constexpr GpuFormat kRgba8 = 660560;
constexpr GpuFormat kD32 = 0x49150;
constexpr GpuFormat kD32S8 = 0xF9260;
constexpr GpuFormat kR32Typeless = 0x40150;
constexpr GpuFormat kR32Uint = 0x44150;

class GpuViewTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        GpuDeviceDesc description;
        description.width = 64;
        description.height = 32;
        ASSERT_GE(device->Initialize(description), 0);
    }
    void TearDown() override
    {
        for (GpuObject* object : m_kept)
            object->Release();
        m_kept.clear();
        GpuDeviceFixture::TearDown();
    }
    template <class T>
    T* Keep(T* object)
    {
        if (object != nullptr)
            m_kept.push_back(object);
        return object;
    }
    GpuResource* Texture(GpuFormat format, uint8_t bind, uint16_t mips = 1, uint16_t slices = 1, uint8_t kind = 1)
    {
        GpuTexture2DDesc desc;
        desc.width = 16;
        desc.height = 16;
        desc.mipCount = mips;
        desc.arraySize = slices;
        desc.format = format;
        desc.bindFlags = bind;
        desc.memoryKind = kind;
        return Keep(CreateGpuTexture(desc));
    }
    GpuResource* Buffer(uint32_t stride, uint8_t raw, uint8_t bind)
    {
        GpuBufferDesc desc;
        desc.size = 1024;
        desc.bindFlags = bind;
        desc.elementStride = stride;
        desc.raw = raw;
        return Keep(CreateGpuStructuredBuffer(desc, 0));
    }
    // The native description the view's descriptor holds.
    static const host::gpu::DescriptorRecord* Record(const GpuView* view, uint32_t parity = 0)
    {
        return reinterpret_cast<const host::gpu::DescriptorRecord*>(view->CpuHandle(parity).ptr);
    }

    std::vector<GpuObject*> m_kept;
};

TEST_F(GpuViewTest, ViewTypesAcceptOnlyTheirResourcesAndRefusalsLeaveNothingListed)
{
    GpuResource* gpuOnly = Texture(kD32, kGpuBindDepthStencil | kGpuBindRenderTarget | kGpuBindShaderResource, 1, 1, 7);
    ASSERT_NE(gpuOnly, nullptr);
    GpuResource* structured = Buffer(16, 0, kGpuBindShaderResource | kGpuBindUnorderedAccess);
    GpuResource* raw = Buffer(0, 1, kGpuBindShaderResource | kGpuBindUnorderedAccess);
    ASSERT_NE(structured, nullptr);
    ASSERT_NE(raw, nullptr);
    GpuResource* color = Texture(kRgba8, kGpuBindRenderTarget | kGpuBindShaderResource, 2, 4);
    const uint32_t listed = GpuLiveList::Count();
    EXPECT_EQ(CreateRenderTargetView(gpuOnly, GpuViewDesc{kD32}), nullptr);
    EXPECT_EQ(CreateShaderResourceView(structured, GpuViewDesc::Buffer(kRgba8, 0, 64)), nullptr);
    EXPECT_EQ(CreateUnorderedAccessView(raw, GpuViewDesc::Buffer(kR32Uint, 0, 256, 1)), nullptr);
    // A range past the resource names subresources that do not exist.
    EXPECT_EQ(CreateShaderResourceView(color, GpuViewDesc::Texture(kRgba8, 5, 0, 2, 2, 3)), nullptr);
    EXPECT_EQ(CreateRenderTargetView(color, GpuViewDesc::Texture(kRgba8, 3 + 7)), nullptr);
    EXPECT_EQ(GpuLiveList::Count(), listed);

    EXPECT_NE(Keep(CreateDepthStencilView(gpuOnly, GpuViewDesc{kD32})), nullptr);
    EXPECT_NE(Keep(CreateShaderResourceView(structured, GpuViewDesc::Buffer(0, 0, 64))), nullptr);
    GpuView* rawView = Keep(CreateUnorderedAccessView(raw, GpuViewDesc::Buffer(kR32Typeless, 0, 256, 1)));
    ASSERT_NE(rawView, nullptr);
    ASSERT_NE(Record(rawView), nullptr);
    EXPECT_EQ(Record(rawView)->view.format, 39u);
    EXPECT_EQ(Record(rawView)->view.flags, 1u);
}

TEST_F(GpuViewTest, DescriptorIndicesNameTheirHeap)
{
    GpuResource* color = Texture(kRgba8, kGpuBindRenderTarget | kGpuBindShaderResource | kGpuBindUnorderedAccess);
    GpuResource* depth = Texture(kD32, kGpuBindDepthStencil);
    struct Case {
        GpuView* view;
        uint32_t heap;
    };
    for (const Case& c : {Case{Keep(CreateRenderTargetView(color, GpuViewDesc{kRgba8})), 2},
                          Case{Keep(CreateDepthStencilView(depth, GpuViewDesc{kD32})), 3},
                          Case{Keep(CreateShaderResourceView(color, GpuViewDesc{kRgba8})), 0},
                          Case{Keep(CreateUnorderedAccessView(color, GpuViewDesc{kRgba8})), 0}}) {
        ASSERT_NE(c.view, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(c.view->DescriptorIndex()) >> 28, c.heap);
        EXPECT_NE(c.view->CpuHandle().ptr, 0u);
        EXPECT_EQ(c.view->DescriptorIndex(1), c.view->DescriptorIndex(0));
        EXPECT_EQ(Record(c.view)->resource, Record(c.view, 1)->resource);
    }
    EXPECT_EQ(device->GetCpuDescriptorHandle(-1).ptr, 0u);
}

TEST_F(GpuViewTest, APerFrameTextureViewHoldsADescriptorPerParity)
{
    GpuResource* perFrame = Texture(kRgba8, kGpuBindShaderResource, 1, 1, 2);
    ASSERT_NE(perFrame, nullptr);
    GpuView* view = Keep(CreateShaderResourceView(perFrame, GpuViewDesc{kRgba8}));
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->DescriptorIndex(0), view->DescriptorIndex(1));
    EXPECT_NE(Record(view, 0)->resource, Record(view, 1)->resource);
}

TEST_F(GpuViewTest, AnArrayViewIsWholeOnlyOverEverySliceAndTransitionsWhatItCovers)
{
    GpuResource* array = Texture(kRgba8, kGpuBindRenderTarget, 1, 4);
    GpuView* all = Keep(CreateRenderTargetView(array, GpuViewDesc::Texture(kRgba8, 5, 0, 0, 4)));
    GpuView* part = Keep(CreateRenderTargetView(array, GpuViewDesc::Texture(kRgba8, 5, 0, 1, 3)));
    ASSERT_NE(all, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(all->IsWhole());
    EXPECT_FALSE(part->IsWhole());
    std::vector<GpuViewTransition> transitions;
    all->ListTransitions(transitions);
    EXPECT_EQ(transitions, (std::vector<GpuViewTransition>{{GpuViewTransition::kAll, 0x4}}));
    part->ListTransitions(transitions);
    EXPECT_EQ(transitions, (std::vector<GpuViewTransition>{{1, 0x4}, {2, 0x4}, {3, 0x4}}));
    EXPECT_EQ(Record(part)->view.firstArraySlice, 1u);
    EXPECT_EQ(Record(part)->view.arraySize, 3u);
}

TEST_F(GpuViewTest, TheMipClampHidesTheMipsAboveIt)
{
    GpuResource* texture = Texture(kRgba8, kGpuBindShaderResource, 5, 1);
    GpuView* view = Keep(CreateShaderResourceView(texture, GpuViewDesc::Texture(kRgba8, 4, 0, 5)));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsWhole());
    EXPECT_EQ(Record(view)->view.firstElementOrMip, 0u);
    EXPECT_EQ(Record(view)->view.countOrMipLevels, 5u);
    view->SetShaderResourceMipClamp(3);
    EXPECT_EQ(view->MipClamp(), 3);
    EXPECT_EQ(Record(view)->view.firstElementOrMip, 3u);
    EXPECT_EQ(Record(view)->view.countOrMipLevels, 2u);
    // A view from mip 4 is not clamped below its own first mip.
    GpuView* last = Keep(CreateShaderResourceView(texture, GpuViewDesc::Texture(kRgba8, 4, 4, 1)));
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->IsWhole());
    last->SetShaderResourceMipClamp(1);
    EXPECT_EQ(Record(last)->view.firstElementOrMip, 4u);
    EXPECT_EQ(Record(last)->view.countOrMipLevels, 1u);
}

TEST_F(GpuViewTest, AReadOnlyDepthViewWithWritableStencilSplitsThePlanes)
{
    GpuResource* target = Texture(kD32S8, kGpuBindDepthStencil);
    ASSERT_NE(target, nullptr);
    GpuView* writable = Keep(CreateDepthStencilView(target, GpuViewDesc{kD32S8}));
    ASSERT_NE(writable, nullptr);
    GpuView* readOnly = Keep(CreateReadOnlyDepthStencilView(writable, false));
    ASSERT_NE(readOnly, nullptr);
    EXPECT_TRUE(readOnly->IsReadOnlyDepth());
    EXPECT_FALSE(readOnly->IsReadOnlyStencil());
    EXPECT_EQ(Record(readOnly)->view.flags, 1u);
    std::vector<GpuViewTransition> transitions;
    readOnly->ListTransitions(transitions);
    EXPECT_EQ(transitions, (std::vector<GpuViewTransition>{{0, 0x20}, {1, 0x10}}));
    writable->ListTransitions(transitions);
    EXPECT_EQ(transitions, (std::vector<GpuViewTransition>{{GpuViewTransition::kAll, 0x10}}));

    GpuResource* depthOnly = Texture(kD32, kGpuBindDepthStencil);
    GpuView* depthView = Keep(CreateDepthStencilView(depthOnly, GpuViewDesc{kD32}));
    GpuView* fullyReadOnly = Keep(CreateReadOnlyDepthStencilView(depthView, false));
    ASSERT_NE(fullyReadOnly, nullptr);
    EXPECT_TRUE(fullyReadOnly->IsReadOnlyStencil());
    fullyReadOnly->ListTransitions(transitions);
    EXPECT_EQ(transitions, (std::vector<GpuViewTransition>{{GpuViewTransition::kAll, 0x20}}));
    // Only depth views have read-only forms.
    GpuResource* color = Texture(kRgba8, kGpuBindShaderResource);
    GpuView* shaderView = Keep(CreateShaderResourceView(color, GpuViewDesc{kRgba8}));
    EXPECT_EQ(CreateReadOnlyDepthStencilView(shaderView, true), nullptr);
}

TEST_F(GpuViewTest, TexturesWithViewsGetArrayAndCubeArrayViewsOfEverything)
{
    GpuTexture2DDesc flat;
    flat.width = 8;
    flat.height = 8;
    flat.mipCount = 2;
    flat.format = kRgba8;
    flat.bindFlags = kGpuBindShaderResource;
    GpuView* single = Keep(CreateTexture2DWithView(flat));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->Desc().dimension, 4);
    EXPECT_TRUE(single->IsWhole());
    EXPECT_EQ(single->Usage(), 0u);
    flat.arraySize = 6;
    GpuView* array = Keep(CreateTexture2DWithView(flat, 9));
    ASSERT_NE(array, nullptr);
    // The view is counted under the texture's usage category.
    EXPECT_EQ(array->Usage(), 9u);
    EXPECT_EQ(array->Resource()->Usage(), 9u);
    GpuView* plain = Keep(CreateShaderResourceView(array->Resource(), GpuViewDesc{kRgba8}, 3));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Usage(), 3u);
    EXPECT_EQ(array->Desc().dimension, 5);
    EXPECT_EQ(Record(array)->view.arraySize, 6u);
    EXPECT_TRUE(array->IsWhole());
    // The views hold the texture: their references are the only ones left.
    EXPECT_EQ(array->Resource()->ReferenceCount(), 2);

    GpuTextureCubeDesc cube;
    cube.edgeSize = 8;
    cube.arraySize = 12;
    cube.format = kRgba8;
    cube.bindFlags = kGpuBindShaderResource;
    GpuView* cubes = Keep(CreateTextureCubeWithView(cube));
    ASSERT_NE(cubes, nullptr);
    EXPECT_EQ(cubes->Desc().dimension, 10);
    EXPECT_EQ(Record(cubes)->view.arraySize, 12u);
    EXPECT_TRUE(cubes->IsWhole());

    GpuTexture1DDesc refused;
    refused.width = 8;
    refused.format = kRgba8;
    refused.bindFlags = kGpuBindShaderResource;
    refused.memoryKind = 9;
    EXPECT_EQ(CreateTexture1DWithView(refused), nullptr);
}

}  // namespace gpu_view_test

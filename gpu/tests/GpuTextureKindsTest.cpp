#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceBase.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/MappingLock.h"
#include "gpu/StagingRecord.h"
#include "gpu/format/GpuFormat.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/object/GpuObject.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"
#include "host/gpu/SystemProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr GpuFormat kRgba8 = 0xA1450;
constexpr GpuFormat kRgb32Float = 0xD6380;
constexpr GpuFormat kRgb32Uint = 0xD4380;

// A started device (on an edited machine profile when asked), and the textures a test made.
class GpuTextureKindsTest : public ::testing::Test {
protected:
    void Start(bool holds96BitFormats = true)
    {
        host::gpu::ResetSystemProfile();
        if (!holds96BitFormats)
            for (host::gpu::AdapterProfile& adapter : host::gpu::EditSystemProfile().adapters)
                adapter.features.threeChannel32AllDimensions = false;
        device = GpuDevice::Create();
        ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
        // The device submits from its second frame on.
        RunFrame();
    }
    void TearDown() override
    {
        for (GpuResource* texture : textures)
            texture->Release();
        if (device != nullptr) {
            EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
            device->Shutdown();
            device->ReleaseNativeDevice();
            GpuDevice::Destroy();
        }
        host::gpu::ResetSystemProfile();
    }
    void RunFrame()
    {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
    }
    void RunFrameAndWait()
    {
        RunFrame();
        ASSERT_TRUE(device->GetNativeDevice()->GetScheduler().WaitIdle());
    }
    GpuResource* Keep(GpuResource* texture)
    {
        if (texture != nullptr)
            textures.push_back(texture);
        return texture;
    }
    static GpuTextureImpl* Impl(GpuResource* texture) { return static_cast<GpuTextureImpl*>(texture->Implementation()); }
    // A kept 2D texture of one mip and one slice.
    GpuResource* Make2D(uint16_t width, uint16_t height, GpuFormat format, uint8_t kind, uint8_t cpuAccess = 0)
    {
        GpuTexture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.memoryKind = kind;
        desc.cpuAccessFlags = cpuAccess;
        return Keep(CreateGpuTexture(desc));
    }

    GpuDevice* device = nullptr;
    std::vector<GpuResource*> textures;
};

struct KindCase {
    const char* name;
    uint32_t dimension;
    uint8_t kind;
    uint8_t cpuAccess;
    uint16_t width, height, depthOrArray, mips;
    uint32_t index;  // the subresource written
};

// The fields every texture description shares.
template <class Desc>
Desc WithCommonFields(Desc desc, const KindCase& c, GpuFormat format)
{
    desc.mipCount = c.mips;
    desc.format = format;
    desc.memoryKind = c.kind;
    desc.cpuAccessFlags = c.cpuAccess;
    desc.bindFlags = kGpuBindShaderResource;
    return desc;
}

GpuResource* MakeTexture(const KindCase& c, GpuFormat format)
{
    switch (c.dimension) {
    case 1: {
        GpuTexture1DDesc desc;
        desc.width = c.width;
        desc.arraySize = c.depthOrArray;
        return CreateGpuTexture1D(WithCommonFields(desc, c, format));
    }
    case 3: {
        GpuTexture3DDesc desc;
        desc.width = c.width;
        desc.height = c.height;
        desc.depth = c.depthOrArray;
        return CreateGpuTexture3D(WithCommonFields(desc, c, format));
    }
    case 4: {
        GpuTextureCubeDesc desc;
        desc.edgeSize = c.width;
        desc.arraySize = c.depthOrArray;
        return CreateGpuTextureCube(WithCommonFields(desc, c, format));
    }
    default: {
        GpuTexture2DDesc desc;
        desc.width = c.width;
        desc.height = c.height;
        desc.arraySize = c.depthOrArray;
        return CreateGpuTexture(WithCommonFields(desc, c, format));
    }
    }
}

uint8_t Pattern(uint32_t i, uint32_t seed)
{
    return static_cast<uint8_t>(i * 13 + i / 251 + seed * 29);
}

TEST_F(GpuTextureKindsTest, EveryMappableKindAndDimensionReachesTheGpuByteExact)
{
    Start();
    const KindCase cases[] = {
        {"Default 2D width 100, pitch 400 -> 512", 2, 1, 0, 100, 3, 1, 1, 0},
        {"Default 1D array, slice 1 mip 1", 1, 1, 0, 300, 1, 2, 2, 3},
        {"Default 3D, mip 1 of 4 depth slices", 3, 1, 0, 40, 6, 8, 2, 1},
        {"Default cube, face 1 mip 1", 4, 1, 0, 16, 16, 6, 3, 4},
        {"PerFrame 2D array, slice 1", 2, 2, 0, 100, 3, 2, 1, 1},
        {"PerFrame 3D", 3, 2, 0, 20, 5, 3, 1, 0},
        {"PerFrame cube, face 5 mip 1", 4, 2, 0, 8, 8, 6, 2, 11},
        {"Shadowed 2D with its CPU copy", 2, 4, 0, 100, 3, 1, 2, 1},
        {"Shadowed 2D without a CPU copy", 2, 4, kGpuCpuAccessNoShadow, 100, 3, 1, 1, 0},
        {"Shadowed 3D without a CPU copy", 3, 4, kGpuCpuAccessNoShadow, 24, 4, 3, 1, 0},
    };
    struct Written {
        GpuResource* texture;
        uint32_t parity;
        GpuMappedLayout layout;
    };
    std::vector<Written> written;
    uint32_t seed = 0;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        GpuResource* texture = Keep(MakeTexture(c, kRgba8));
        ASSERT_NE(texture, nullptr);
        GpuMappedLayout layout;
        auto* data = static_cast<uint8_t*>(GpuTexture::MapSubresource(texture, c.index, kMapWrite, &layout));
        ASSERT_NE(data, nullptr);
        const uint32_t mip = c.index % c.mips;
        EXPECT_EQ(layout.rowPitch, GpuTexture::GetRowPitch(texture, mip));
        EXPECT_EQ(layout.depthPitch, GpuTexture::GetSlicePitch(texture, mip));
        const uint32_t bytes = GpuTexture::GetMipSize(texture, mip);
        for (uint32_t i = 0; i < bytes; ++i)
            data[i] = Pattern(i, seed);
        GpuTexture::UnmapSubresource(texture, c.index);
        EXPECT_EQ(Impl(texture)->Subresource(c.index)->lock.load(), 1);
        EXPECT_EQ(Impl(texture)->PendingWrites().load(), 0u);
        written.push_back({texture, GpuDeviceBase::NextFrameSlot() & 1, layout});
        ++seed;
    }
    RunFrameAndWait();
    for (size_t n = 0; n < written.size(); ++n) {
        const KindCase& c = cases[n];
        SCOPED_TRACE(c.name);
        host::gpu::Resource* gpu = Impl(written[n].texture)->NativeResource(written[n].parity);
        const host::gpu::SubresourceLayout& placed = gpu->Layout(c.index);
        const uint32_t packed = written[n].layout.rowPitch;
        for (uint32_t row = 0; row < placed.rows * placed.depth; ++row)
            for (uint32_t x = 0; x < packed; ++x) {
                const uint32_t i = row * packed + x;
                ASSERT_EQ(gpu->Bytes()[placed.offset + uint64_t{row} * placed.rowPitch + x], Pattern(i, n))
                    << "row " << row << " byte " << x;
            }
    }
}

TEST_F(GpuTextureKindsTest, APerFrameTextureWrittenInTwoFramesFillsBothHalvesOfItsStagingBuffer)
{
    Start();
    GpuResource* texture = Make2D(64, 2, kRgba8, ToByte(GpuMemoryKind::PerFrame));
    ASSERT_NE(texture, nullptr);
    GpuTextureImpl* impl = Impl(texture);
    EXPECT_TRUE(impl->IsRegistered());
    ASSERT_NE(impl->NativeResource(0), impl->NativeResource(1));
    const StagingRecord* record = impl->Staging();
    ASSERT_NE(record, nullptr);
    // Reads are refused and leave the subresource idle.
    EXPECT_EQ(GpuTexture::MapSubresource(texture, 0, kMapRead, nullptr), nullptr);
    EXPECT_EQ(impl->Subresource(0)->lock.load(), 1);
    for (uint8_t value : {uint8_t{0x21}, uint8_t{0x42}}) {
        const uint32_t parity = GpuDeviceBase::NextFrameSlot() & 1;
        auto* data = static_cast<uint8_t*>(GpuTexture::MapSubresource(texture, 0, kMapWrite, nullptr));
        ASSERT_NE(data, nullptr);
        std::memset(data, value, 512);
        GpuTexture::UnmapSubresource(texture, 0);
        EXPECT_EQ(record->Half(parity)[0], value);
        EXPECT_EQ(record->Half(parity)[256 + 255], value);  // row 1 at the upload pitch
        RunFrameAndWait();
        EXPECT_EQ(impl->NativeResource(parity)->Bytes()[impl->NativeResource(parity)->Layout(0).offset], value);
    }
    EXPECT_NE(record->Half(0)[0], record->Half(1)[0]);
}

TEST_F(GpuTextureKindsTest, Rgb96TexelsAreWidenedWithOneForFloatsAndZeroOtherwise)
{
    Start(false);
    struct Case {
        const char* name;
        GpuFormat format;
        uint8_t kind;
        uint32_t w;
    };
    const Case cases[] = {
        {"float, Default", kRgb32Float, 1, 0x3F800000},
        {"uint, Default", kRgb32Uint, 1, 0},
        {"float, PerFrame", kRgb32Float, 2, 0x3F800000},
        {"uint, Shadowed", kRgb32Uint, 4, 0},
    };
    std::vector<uint32_t> parities;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuResource* texture = Make2D(3, 2, c.format, c.kind);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(Impl(texture)->WidensTexels());
        GpuMappedLayout layout;
        auto* data = static_cast<uint32_t*>(GpuTexture::MapSubresource(texture, 0, kMapWrite, &layout));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(layout.rowPitch, 36u);  // packed: three 12-byte texels
        for (uint32_t i = 0; i < 18; ++i)
            data[i] = 100 + i;
        GpuTexture::UnmapSubresource(texture, 0);
        parities.push_back(GpuDeviceBase::NextFrameSlot() & 1);
    }
    RunFrameAndWait();
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].name);
        host::gpu::Resource* gpu = Impl(textures[n])->NativeResource(parities[n]);
        const host::gpu::SubresourceLayout& placed = gpu->Layout(0);
        EXPECT_EQ(placed.rowBytes, 48u);  // created with four channels
        for (uint32_t row = 0; row < 2; ++row)
            for (uint32_t texel = 0; texel < 3; ++texel) {
                uint32_t xyzw[4];
                std::memcpy(xyzw, gpu->Bytes() + placed.offset + uint64_t{row} * placed.rowPitch + texel * 16, 16);
                const uint32_t first = 100 + (row * 3 + texel) * 3;
                EXPECT_EQ(xyzw[0], first);
                EXPECT_EQ(xyzw[2], first + 2);
                EXPECT_EQ(xyzw[3], cases[n].w) << row << " " << texel;
            }
    }
}

TEST_F(GpuTextureKindsTest, AWidenedReadBackTextureReadsItsThreeChannelsBack)
{
    Start(false);
    GpuResource* texture = Make2D(3, 2, kRgb32Float, ToByte(GpuMemoryKind::Default), kGpuCpuAccessReadBack);
    ASSERT_NE(texture, nullptr);
    auto* data = static_cast<uint32_t*>(GpuTexture::MapSubresource(texture, 0, kMapWrite, nullptr));
    ASSERT_NE(data, nullptr);
    for (uint32_t i = 0; i < 18; ++i)
        data[i] = 500 + i;
    GpuTexture::UnmapSubresource(texture, 0);
    for (int frame = 0; frame < 4; ++frame)
        RunFrameAndWait();
    GpuMappedLayout layout;
    const auto* read = static_cast<const uint32_t*>(GpuTexture::MapSubresource(texture, 0, kMapRead, &layout));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(layout.rowPitch, 36u);
    for (uint32_t i = 0; i < 18; ++i)
        EXPECT_EQ(read[i], 500 + i) << i;
    GpuTexture::UnmapSubresource(texture, 0);
}

TEST_F(GpuTextureKindsTest, GeometryAndLayoutQueriesFollowTheDimension)
{
    Start();
    struct Case {
        const char* name;
        KindCase shape;
        uint32_t width, height, depth, mips, array, subresources;
    };
    const Case cases[] = {
        {"1D array", {"", 1, 1, 0, 64, 1, 3, 4, 0}, 64, 1, 1, 4, 3, 12},
        {"2D", {"", 2, 1, 0, 32, 16, 1, 2, 0}, 32, 16, 1, 2, 1, 2},
        {"3D: one subresource per mip", {"", 3, 1, 0, 16, 8, 4, 3, 0}, 16, 8, 4, 3, 1, 3},
        {"cube: 6 faces of 3 mips", {"", 4, 1, 0, 32, 32, 6, 3, 0}, 32, 32, 1, 3, 6, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuResource* texture = Keep(MakeTexture(c.shape, kRgba8));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(GpuTexture::GetWidth(texture), c.width);
        EXPECT_EQ(GpuTexture::GetHeight(texture), c.height);
        EXPECT_EQ(GpuTexture::GetDepth(texture), c.depth);
        EXPECT_EQ(GpuTexture::GetMipCount(texture), c.mips);
        EXPECT_EQ(GpuTexture::GetArraySize(texture), c.array);
        EXPECT_EQ(GpuTexture::GetFormat(texture), kRgba8);
        EXPECT_EQ(GpuTexture::GetSubresourceCount(texture), c.subresources);
        uint64_t chain = 0;
        for (uint32_t mip = 0; mip < c.mips; ++mip)
            chain += GpuTexture::GetMipSize(texture, mip);
        EXPECT_EQ(GpuTexture::GetTotalSize(texture), chain * c.array);
        EXPECT_EQ(GpuTexture::GetSubresourceOffset(texture, c.mips), chain);
        EXPECT_EQ(GpuTexture::GetSubresourceOffset(texture, 1), GpuTexture::GetMipSize(texture, 0));
        EXPECT_EQ(GpuTexture::GetMipSize(texture, 1),
                  GpuTexture::GetSlicePitch(texture, 1) * std::max<uint32_t>(1, c.depth >> 1));
        EXPECT_EQ(GpuTexture::GetRowPitch(texture, 1), std::max<uint32_t>(1, c.width >> 1) * 4);
        // Past the last subresource nothing maps.
        EXPECT_EQ(GpuTexture::MapSubresource(texture, c.subresources, kMapWrite, nullptr), nullptr);
    }
    // Subresource 4 of the cube is mip 1 of face 1.
    EXPECT_EQ(GpuTexture::GetSubresourceOffset(textures[3], 4),
              GpuTexture::GetSubresourceOffset(textures[3], 3) + GpuTexture::GetMipSize(textures[3], 0));
    // A handle that is no texture answers as a texture of no dimension.
    EXPECT_EQ(GpuTexture::GetWidth(nullptr), 1u);
    EXPECT_EQ(GpuTexture::GetMipCount(nullptr), 1u);
    EXPECT_EQ(GpuTexture::GetFormat(nullptr), 0u);
    EXPECT_EQ(GpuTexture::GetSubresourceCount(nullptr), 1u);
    EXPECT_EQ(GpuTexture::GetRowPitch(nullptr, 0), 0u);
}

TEST_F(GpuTextureKindsTest, TransientWritesTakeTheThreadsUploadMemory)
{
    Start();
    GpuResource* texture = Make2D(16, 4, kRgba8, ToByte(GpuMemoryKind::Transient));
    ASSERT_NE(texture, nullptr);
    device->BeginFrame();
    GpuMappedLayout layout;
    void* first = GpuTexture::MapSubresource(texture, 0, kMapWrite, &layout);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(layout.rowPitch, 64u);
    const uint8_t* ring = device->GetUploadMemory();
    EXPECT_TRUE(first >= ring && first < ring + device->GetUploadSize());
    GpuTexture::UnmapSubresource(texture, 0);
    void* second = GpuTexture::MapSubresource(texture, 0, kMapWrite, nullptr);
    EXPECT_NE(second, first);
    GpuTexture::UnmapSubresource(texture, 0);
    EXPECT_EQ(GpuTexture::MapSubresource(texture, 0, kMapRead, &layout), nullptr);
    EXPECT_EQ(layout.rowPitch, 0u);
    EXPECT_EQ(Impl(texture)->Subresource(0)->lock.load(), 1);
    device->MidFrame();
    device->EndFrame();
}

TEST_F(GpuTextureKindsTest, AWrappedExternalTextureNeverMapsAndTakesItsFlagsFromTheResource)
{
    Start();
    host::gpu::Device* native = device->GetNativeDevice();
    auto makeTarget = [&](uint32_t width, uint32_t flags) {
        host::gpu::ResourceDesc desc;
        desc.dimension = host::gpu::ResourceDimension::kTexture2D;
        desc.width = width;
        desc.height = 32;
        desc.format = GpuFormatToDxgi(kRgba8);
        desc.flags = flags;
        host::gpu::Resource* resource = nullptr;
        EXPECT_GE(native->CreateCommittedResource(host::gpu::HeapType::kDefault, desc, host::gpu::kStateCommon, nullptr,
                                                  &resource),
                  0);
        return resource;
    };
    GpuResource* handle = Keep(NewGpuObject<GpuResource>(GpuObjectKind::kTexture, 0));
    auto* impl = new GpuTextureImpl(handle, GpuTexture2DDesc());
    handle->AttachImplementation(impl);
    host::gpu::Resource* target = makeTarget(48, host::gpu::kResourceFlagAllowRenderTarget);
    ASSERT_TRUE(impl->WrapExternalTexture(target, false));
    GpuObject::AddToLiveList(handle);
    EXPECT_EQ(impl->Kind(), GpuMemoryKind::External);
    EXPECT_EQ(impl->Desc().bindFlags, kGpuBindShaderResource | kGpuBindRenderTarget);
    EXPECT_EQ(impl->NativeResource(0), target);
    EXPECT_EQ(impl->NativeResource(1), target);
    EXPECT_EQ(GpuTexture::GetWidth(handle), 48u);
    GpuMappedLayout layout{reinterpret_cast<void*>(1), 5, 6};
    EXPECT_EQ(GpuTexture::MapSubresource(handle, 0, kMapWrite, &layout), nullptr);
    EXPECT_EQ(layout.address, nullptr);
    EXPECT_EQ(layout.rowPitch, 0u);
    EXPECT_EQ(layout.depthPitch, 0u);
    EXPECT_EQ(impl->Subresource(0)->lock.load(), 1);
    EXPECT_EQ(impl->PendingWrites().load(), 0u);
    // Re-wrapped after a resize: the description follows the new resource; one that denies
    // shader resources gives no shader-resource bit.
    host::gpu::Resource* resized =
        makeTarget(96, host::gpu::kResourceFlagAllowDepthStencil | host::gpu::kResourceFlagDenyShaderResource);
    ASSERT_TRUE(impl->WrapExternalTexture(resized, true));
    EXPECT_EQ(GpuTexture::GetWidth(handle), 96u);
    EXPECT_EQ(impl->Desc().bindFlags, kGpuBindDepthStencil);
    EXPECT_EQ(impl->NativeResource(1), resized);
}

}  // namespace

TEST_F(GpuTextureKindsTest, ShaderResourceViewsOfAWidenedTextureReadTheWiderFormat)
{
    for (const bool holds : {false, true}) {
        SCOPED_TRACE(holds);
        Start(holds);
        GpuTexture2DDesc desc;
        desc.width = 4;
        desc.height = 4;
        desc.format = kRgb32Float;
        desc.bindFlags = kGpuBindShaderResource;
        GpuResource* texture = CreateGpuTexture(desc);
        ASSERT_NE(texture, nullptr);
        GpuView* view = CreateShaderResourceView(texture, GpuViewDesc{kRgb32Float});
        ASSERT_NE(view, nullptr);
        const auto* record = reinterpret_cast<const host::gpu::DescriptorRecord*>(view->CpuHandle(0).ptr);
        // R32G32B32A32_FLOAT (2) where the 96-bit format cannot be used, else R32G32B32_FLOAT (6).
        EXPECT_EQ(record->view.format, holds ? 6u : 2u);
        view->Release();
        texture->Release();
        TearDown();
        device = nullptr;
    }
}

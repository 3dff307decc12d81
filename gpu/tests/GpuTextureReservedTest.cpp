#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/StreamedTextureRecord.h"
#include "gpu/TiledStreamingManager.h"
#include "gpu/format/GpuResourceDesc.h"
#include "gpu/object/GpuResource.h"
#include "gpu/tests/GpuDeviceFixture.h"

namespace {

constexpr GpuFormat kReservedTextureFormat = 660560;
constexpr uint64_t kReservedTileBytes = 65536;

// A shadowed 512 x 512 RGBA8 texture: mip 0 is one MiB, sixteen 64 KiB tiles.
GpuTexture2DDesc ReservedTextureDesc(uint16_t mips, uint8_t cpuAccess = 0)
{
    GpuTexture2DDesc desc;
    desc.width = 512;
    desc.height = 512;
    desc.mipCount = mips;
    desc.format = kReservedTextureFormat;
    desc.memoryKind = ToByte(GpuMemoryKind::Shadowed);
    desc.bindFlags = kGpuBindShaderResource;
    desc.cpuAccessFlags = cpuAccess;
    desc.allocationFlags = kGpuAllocationReserved;
    return desc;
}

class GpuTextureReservedTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
        streaming = device->GetTiledStreamingManager();
        ASSERT_NE(streaming, nullptr);
    }
    static GpuTextureImpl* Impl(GpuResource* texture) { return static_cast<GpuTextureImpl*>(texture->Implementation()); }

    TiledStreamingManager* streaming = nullptr;
};

}  // namespace

TEST_F(GpuTextureReservedTest, AReservedTextureIsMadeByTheStreamingManagerWithItsTopMipNotResident)
{
    GpuResource* texture = CreateGpuTexture(ReservedTextureDesc(4));
    ASSERT_NE(texture, nullptr);
    GpuTextureImpl* impl = Impl(texture);
    StreamedTextureRecord* record = impl->StreamedRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->topMipTileCount, 16u);
    EXPECT_EQ(impl->ReservedBytes(), 16u * kReservedTileBytes);
    ASSERT_NE(impl->NativeResource(), nullptr);

    // The top mip's read is queued for the next pass and answers the bytes it brings in.
    const uint32_t pending = streaming->PendingRequests();
    EXPECT_EQ(GpuTexture::RequestTopMipStream(texture, "textures/top.tex", StorageReadRequest()),
              static_cast<int64_t>(16u * kReservedTileBytes));
    EXPECT_EQ(streaming->PendingRequests(), pending + 1);

    // The queued read holds the texture until the pass has run it.
    texture->Release();
    EXPECT_NE(record->State(), StreamedTextureRecord::kStateDestroying);

    // Letting go of a texture nothing else holds tells the streaming pass to leave its record alone.
    GpuResource* other = CreateGpuTexture(ReservedTextureDesc(4));
    ASSERT_NE(other, nullptr);
    StreamedTextureRecord* otherRecord = Impl(other)->StreamedRecord();
    ASSERT_NE(otherRecord, nullptr);
    EXPECT_NE(otherRecord, record);
    other->Release();
    EXPECT_EQ(otherRecord->State(), StreamedTextureRecord::kStateDestroying);
}

TEST_F(GpuTextureReservedTest, TexturesOutsideTheStreamedPathTakeNoRecord)
{
    // Read-back textures keep ordinary memory; a texture of one mip has no top mip to stream.
    GpuResource* readBack = CreateGpuTexture(ReservedTextureDesc(4, kGpuCpuAccessReadBack));
    ASSERT_NE(readBack, nullptr);
    EXPECT_EQ(Impl(readBack)->StreamedRecord(), nullptr);
    EXPECT_EQ(GpuTexture::RequestTopMipStream(readBack, "textures/top.tex", StorageReadRequest()), 0);

    GpuResource* single = CreateGpuTexture(ReservedTextureDesc(1));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(GpuTexture::RequestTopMipStream(single, "textures/top.tex", StorageReadRequest()), 0);
    EXPECT_EQ(Impl(single)->EvictTopMip(), 0u);

    GpuTexture2DDesc plain = ReservedTextureDesc(4);
    plain.allocationFlags = 0;
    GpuResource* ordinary = CreateGpuTexture(plain);
    ASSERT_NE(ordinary, nullptr);
    EXPECT_EQ(Impl(ordinary)->StreamedRecord(), nullptr);

    for (GpuResource* texture : {readBack, single, ordinary})
        texture->Release();
}

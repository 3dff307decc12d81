#include "gpu/DescriptorTableStaging.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/SamplerWord.h"
#include "gpu/ShaderVisibleDescriptorAllocator.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/FaultInjection.h"
#include "host/gpu/testing/DeviceFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using host::gpu::CpuDescriptorHandle;
using host::gpu::DescriptorRecord;
using host::gpu::GpuDescriptorHandle;

const DescriptorRecord& RecordAt(CpuDescriptorHandle handle, uint32_t index)
{
    return reinterpret_cast<const DescriptorRecord*>(handle.ptr)[index];
}

class ShaderVisibleDescriptorAllocatorTest : public host::gpu::testing::DeviceFixture {
protected:
    std::unique_ptr<ShaderVisibleDescriptorAllocator> Make(uint32_t descriptors, uint32_t workers = 2)
    {
        auto allocator = std::make_unique<ShaderVisibleDescriptorAllocator>();
        EXPECT_TRUE(allocator->Initialize(device, workers, descriptors, &CountReport, &m_reports));
        return allocator;
    }
    static void CountReport(void* context, int32_t) { ++*static_cast<int*>(context); }

    int m_reports = 0;
};

}  // namespace

TEST(SamplerWordTest, Unpacking)
{
    struct Case {
        const char* name;
        uint32_t word;
        uint32_t filter, addressU, addressV, addressW, anisotropy, comparison;
        float bias, minLod, maxLod;
    } cases[] = {
        {"point, wrap everywhere", 0x0, 0x00, 1, 1, 1, 1, 1, 0.0f, 0.0f, 0.0f},
        {"linear min and mag, no mips", 0x240, 0x14, 1, 1, 1, 1, 1, 0.0f, 0.0f, 0.0f},
        {"filter code 7, clamp U border W", 0x1C0 | 0x2 | 0x30, 0x11, 3, 1, 4, 1, 1, 0.0f, 0.0f, 3.4028235e38f},
        {"anisotropic 16 with comparison less", (15u << 6) | (7u << 24) | (1u << 27) | (1u << 28), 0xD5, 1, 1, 1, 16, 2,
         0.0f, 0.0f, 3.4028235e38f},
        {"bias -1 and minimum LOD 2, point mipmapped", (0x3E0u << 10) | (2u << 20) | 0x80, 0x00, 1, 1, 1, 1, 1, -1.0f, 2.0f,
         3.4028235e38f},
        {"bias +0.5, anisotropy 6", (16u << 10) | (3u << 24), 0x00, 1, 1, 1, 6, 1, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::gpu::SamplerDesc desc = UnpackSamplerWord(c.word);
        EXPECT_EQ(desc.filter, c.filter);
        EXPECT_EQ(desc.addressU, c.addressU);
        EXPECT_EQ(desc.addressV, c.addressV);
        EXPECT_EQ(desc.addressW, c.addressW);
        EXPECT_EQ(desc.maxAnisotropy, c.anisotropy);
        EXPECT_EQ(desc.comparisonFunc, c.comparison);
        EXPECT_EQ(desc.mipLodBias, c.bias);
        EXPECT_EQ(desc.minLod, c.minLod);
        EXPECT_EQ(desc.maxLod, c.maxLod);
        EXPECT_EQ(desc.borderColor[0], 0.0f);
    }
    // Only filter code 7 takes the default quality; addresses and the minimum LOD stay.
    EXPECT_EQ(ApplySamplerQuality(0x1C0 | 0x15 | (3u << 20), kSamplerDefaultWord),
              (0x15u | (3u << 20)) | kSamplerDefaultWord);
    EXPECT_EQ(ApplySamplerQuality(0x3C0 | 0x15, kSamplerDefaultWord), 0x3C0u | 0x15u);
}

TEST(SamplerWordTest, StaticSamplersUnpackTheWordAsGivenWithATransparentBlackBorder)
{
    host::gpu::StaticSamplerDesc desc;
    desc.shaderRegister = 7;
    desc.borderColor = 2;
    // Filter code 7 keeps its own filter: the default quality is for the sampler table only.
    MakeStaticSamplerDesc(&desc, 0x1C0 | 0x2 | 0x30 | (2u << 20), host::gpu::ShaderVisibility::kPixel);
    EXPECT_EQ(desc.filter, 0x11u);
    EXPECT_EQ(desc.addressU, 3u);
    EXPECT_EQ(desc.addressW, 4u);
    EXPECT_EQ(desc.minLod, 2.0f);
    EXPECT_EQ(desc.maxLod, 3.4028235e38f);
    EXPECT_EQ(desc.borderColor, 0u);
    EXPECT_EQ(desc.shaderRegister, 0u);
    EXPECT_EQ(desc.visibility, host::gpu::ShaderVisibility::kPixel);
    MakeStaticSamplerDesc(&desc, (15u << 6) | (1u << 27) | (4u << 28), host::gpu::ShaderVisibility::kAll);
    EXPECT_EQ(desc.filter, 0xD5u);
    EXPECT_EQ(desc.comparisonFunc, 5u);
    EXPECT_EQ(desc.visibility, host::gpu::ShaderVisibility::kAll);
}

TEST(DescriptorTableStagingTest, AViewDescriptorIsCopiedToItsSlotOfTheStagesTableInTheChunk)
{
    GpuDevice* device = GpuDevice::Create();
    ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    ShaderVisibleDescriptorAllocator* allocator = device->GetShaderVisibleDescriptors();
    ASSERT_NE(allocator, nullptr);
    allocator->BeginFrame(0, kSamplerDefaultWord);
    CpuDescriptorHandle cpu;
    GpuDescriptorHandle gpu;
    ASSERT_NE(allocator->AcquireChunk(&cpu, &gpu), nullptr);
    DescriptorTableStaging* staging = allocator->Staging(0);

    GpuBufferDesc bufferDesc;
    bufferDesc.size = 256;
    bufferDesc.bindFlags = kGpuBindShaderResource;
    bufferDesc.raw = 1;
    GpuResource* buffer = CreateGpuStructuredBuffer(bufferDesc, 0);
    ASSERT_NE(buffer, nullptr);
    GpuView* view = CreateShaderResourceView(buffer, GpuViewDesc::Buffer(0x40150, 0, 64, 1));
    ASSERT_NE(view, nullptr);

    // Without a chunk nothing is written.
    staging->CopyViewDescriptor(0, view, 0);
    staging->SetChunk(cpu, gpu);
    staging->SetStageTable(10, 2);
    staging->CopyViewDescriptor(3, view, 0);
    staging->CopyViewDescriptor(4, nullptr, 0);
    EXPECT_EQ(RecordAt(cpu, 15).kind, host::gpu::ViewKind::kShaderResource);
    EXPECT_EQ(RecordAt(cpu, 15).resource, RecordAt(view->CpuHandle(0), 0).resource);
    EXPECT_NE(RecordAt(cpu, 15).resource, nullptr);
    EXPECT_EQ(RecordAt(cpu, 15).view.format, 39u);
    EXPECT_EQ(RecordAt(cpu, 16).kind, host::gpu::ViewKind::kNone);
    EXPECT_EQ(RecordAt(cpu, 12).kind, host::gpu::ViewKind::kNone);

    view->Release();
    buffer->Release();
    device->Shutdown();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
}

TEST_F(ShaderVisibleDescriptorAllocatorTest, HeapSizesAndChunks)
{
    struct Case {
        uint32_t requested, heapDescriptors, chunksPerHeap;
    } cases[] = {{1, 24576, 1}, {16385, 24576, 1}, {16386, 24576, 1}, {24577, 32768, 2}, {262144, 262144, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        auto allocator = Make(c.requested);
        EXPECT_EQ(allocator->ResourceDescriptorCount(), c.heapDescriptors);
        allocator->BeginFrame(0, kSamplerDefaultWord);
        CpuDescriptorHandle cpu;
        GpuDescriptorHandle gpu;
        host::gpu::DescriptorHeap* first = allocator->AcquireChunk(&cpu, &gpu);
        ASSERT_NE(first, nullptr);
        const uint32_t increment = allocator->Resources().Increment();
        // Chunks start after the bindless table.
        EXPECT_EQ(cpu.ptr, first->GetCPUDescriptorHandleForHeapStart().ptr + 16384u * increment);
        EXPECT_EQ(gpu.ptr, first->GetGPUDescriptorHandleForHeapStart().ptr + 16384u * increment);
        for (uint32_t i = 1; i < c.chunksPerHeap; ++i)
            EXPECT_EQ(allocator->AcquireChunk(&cpu, &gpu), first);
        host::gpu::DescriptorHeap* second = allocator->AcquireChunk(&cpu, &gpu);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        EXPECT_EQ(allocator->Resources().HeapCount(0), 2u);

        // Four frames later the slot's heaps are reused, in order; other slots make their own.
        allocator->BeginFrame(1, kSamplerDefaultWord);
        EXPECT_NE(allocator->AcquireChunk(&cpu, &gpu), first);
        allocator->BeginFrame(4, kSamplerDefaultWord);
        EXPECT_EQ(allocator->AcquireChunk(&cpu, &gpu), first);
        EXPECT_EQ(allocator->Resources().HeapCount(0), 2u);
    }
    EXPECT_EQ(m_reports, 0);
}

TEST_F(ShaderVisibleDescriptorAllocatorTest, AFailedHeapCreationHandsOutNoChunk)
{
    auto allocator = Make(16384);
    allocator->BeginFrame(0, kSamplerDefaultWord);
    CpuDescriptorHandle cpu;
    GpuDescriptorHandle gpu;
    // The first heap holds one chunk; the next request needs a new heap, which fails.
    ASSERT_NE(allocator->AcquireChunk(&cpu, &gpu), nullptr);
    device->Faults().FailCreate(host::gpu::CreateCall::kDescriptorHeap);
    EXPECT_EQ(allocator->AcquireChunk(&cpu, &gpu), nullptr);
    EXPECT_EQ(cpu.ptr, 0u);
    EXPECT_EQ(gpu.ptr, 0u);
    EXPECT_EQ(m_reports, 1);
    // The next request tries again.
    EXPECT_NE(allocator->AcquireChunk(&cpu, &gpu), nullptr);
    EXPECT_NE(cpu.ptr, 0u);
}

TEST_F(ShaderVisibleDescriptorAllocatorTest, SamplerRunsAreSharedAndRebuiltEachFrame)
{
    auto allocator = Make(16384);
    allocator->BeginFrame(0, kSamplerDefaultWord);
    DescriptorTableStaging* a = allocator->Staging(0);
    DescriptorTableStaging* b = allocator->Staging(1);
    const uint32_t point = 0x0, clamp = 0x3F, trilinear = 0x1C0;
    const uint32_t run[] = {point, clamp, trilinear};
    EXPECT_EQ(a->AddSamplerTable(0, 4, run, 3), 0u);
    // A sub-run of a longer run is found there, by another worker too.
    EXPECT_EQ(b->AddSamplerTable(1, 5, run + 1, 2), 1u);
    const uint32_t other[] = {clamp, point};
    EXPECT_EQ(b->AddSamplerTable(2, 6, other, 2), 3u);
    EXPECT_EQ(allocator->SamplerWords().size(), 5u);
    ASSERT_EQ(b->StagedCount(), 2u);
    const uint32_t increment = allocator->Samplers().Increment();
    EXPECT_EQ(b->StagedParameter(1), 6);
    EXPECT_EQ(b->StagedHandle(1).ptr, allocator->SamplerTableGpu().ptr + 3u * increment);

    // Filter code 7 is stored as given but created at the default quality.
    const CpuDescriptorHandle table = allocator->SamplerTableCpu();
    EXPECT_EQ(allocator->SamplerWords()[2], trilinear);
    EXPECT_EQ(RecordAt(table, 2).kind, host::gpu::ViewKind::kSampler);
    EXPECT_EQ(RecordAt(table, 2).sampler.filter, 0x55u);  // the default word is anisotropic
    EXPECT_EQ(RecordAt(table, 2).sampler.maxAnisotropy, 4u);
    EXPECT_EQ(RecordAt(table, 1).sampler.addressU, 4u);

    // A new default rebuilds every sampler in the next frame's heap, keeping the indices.
    const uint32_t bilinearDefault = 0x2C0;  // linear min and mag, point mips
    allocator->BeginFrame(1, bilinearDefault);
    const CpuDescriptorHandle next = allocator->SamplerTableCpu();
    EXPECT_NE(next.ptr, table.ptr);
    EXPECT_EQ(RecordAt(next, 2).sampler.filter, 0x14u);
    EXPECT_EQ(RecordAt(next, 4).sampler.addressU, 1u);
    a->BeginFrame();
    EXPECT_EQ(a->AddSamplerTable(0, 4, other, 2), 3u);
    EXPECT_EQ(allocator->SamplerWords().size(), 5u);
}

TEST_F(ShaderVisibleDescriptorAllocatorTest, AFullSamplerTableStartsAgainEmpty)
{
    auto allocator = Make(16384, 1);
    allocator->BeginFrame(0, kSamplerDefaultWord);
    DescriptorTableStaging* staging = allocator->Staging(0);
    for (uint32_t i = 0; i < 1024; ++i) {
        const uint32_t word = i << 10;  // distinct biases
        ASSERT_EQ(staging->AddSamplerTable(0, 0, &word, 1), i);
    }
    allocator->BeginFrame(1, kSamplerDefaultWord);
    EXPECT_TRUE(allocator->SamplerWords().empty());
    staging->BeginFrame();
    const uint32_t word = 5u << 10;
    EXPECT_EQ(staging->AddSamplerTable(0, 0, &word, 1), 0u);
}

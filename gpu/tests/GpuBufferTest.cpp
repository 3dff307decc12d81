#include "gpu/DefaultStreamBuffers.h"
#include "gpu/GpuBuffer.h"
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceBase.h"
#include "gpu/GpuNativeResource.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/MappingLock.h"
#include "gpu/ResourceUpdateDispatcher.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(MappingLockTest, ReadersShareWritersExcludeAndRefusalsLeaveTheWord)
{
    std::atomic<int32_t> word{1};
    ASSERT_TRUE(TryTakeMappingLock(word, kMapRead));
    ASSERT_TRUE(TryTakeMappingLock(word, kMapRead));
    EXPECT_EQ(word.load(), 3);
    EXPECT_FALSE(TryTakeMappingLock(word, kMapWrite));
    EXPECT_FALSE(TryTakeMappingLock(word, 3));
    EXPECT_EQ(word.load(), 3);
    EXPECT_EQ(ReleaseMappingLock(word), 3);
    EXPECT_FALSE(TryTakeMappingLock(word, kMapWrite));
    EXPECT_EQ(ReleaseMappingLock(word), 2);
    ASSERT_TRUE(TryTakeMappingLock(word, kMapWrite));
    EXPECT_EQ(word.load(), 0);
    EXPECT_FALSE(TryTakeMappingLock(word, kMapRead));
    EXPECT_EQ(word.load(), 0);
    EXPECT_EQ(ReleaseMappingLock(word), 0);
    EXPECT_EQ(word.load(), 1);
    EXPECT_EQ(ReleaseMappingLock(word), 1);  // nothing held: nothing changes
    EXPECT_EQ(word.load(), 1);
}

TEST(ResourceUpdateDispatcherTest, ChunksAndSetsKeepTheirOrderAndIndices)
{
    EXPECT_EQ(ResourceUpdateDispatcher::ChunkSize(300, 7), 2u);
    EXPECT_EQ(ResourceUpdateDispatcher::ChunkSize(50, 7), 1u);
    struct Counting : GpuResourceImpl {
        Counting() : GpuResourceImpl(nullptr) {}
        void Flush() override { ++flushes; }
        int flushes = 0;
    } objects[4];
    ResourceUpdateDispatcher dispatcher;
    dispatcher.Initialize(false);
    for (auto& object : objects)
        dispatcher.AddToFrameSet(&object);
    dispatcher.AddToFrameSet(&objects[0]);
    EXPECT_EQ(dispatcher.FrameSetSize(), 4u);
    dispatcher.RemoveFromFrameSet(&objects[1]);
    EXPECT_EQ(dispatcher.FrameSetAt(1), &objects[3]);
    dispatcher.RemoveFromFrameSet(&objects[3]);  // now in the middle: the last moves again
    EXPECT_EQ(dispatcher.FrameSetAt(1), &objects[2]);
    EXPECT_EQ(dispatcher.FrameSetSize(), 2u);
    // Scheduled twice, flushed once.
    dispatcher.AddToFlushSet(&objects[2]);
    dispatcher.AddToFlushSet(&objects[2]);
    dispatcher.RunFlush();
    dispatcher.RunFlush();
    EXPECT_EQ(objects[2].flushes, 1);
}

// A started device with recorders; buffers are made through the start-up entry points.
class GpuBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = GpuDevice::Create();
        ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
        native = device->GetNativeDevice();
    }
    void TearDown() override
    {
        for (GpuResource* buffer : buffers)
            buffer->Release();
        EXPECT_EQ(native->GetValidator().ErrorCount(), 0u);
        device->Shutdown();
        device->ReleaseNativeDevice();
        GpuDevice::Destroy();
    }
    GpuResource* Make(uint32_t size, uint8_t kind, uint8_t bind)
    {
        GpuBufferDesc desc;
        desc.size = size;
        desc.memoryKind = kind;
        desc.bindFlags = bind;
        GpuResource* buffer = CreateGpuVertexBuffer(desc, 0);
        if (buffer != nullptr)
            buffers.push_back(buffer);
        return buffer;
    }
    static GpuBufferImpl* Impl(GpuResource* buffer) { return static_cast<GpuBufferImpl*>(buffer->Implementation()); }
    // The frame's flush and submission, then the GPU catches up.
    void FlushAndSubmit()
    {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
        ASSERT_TRUE(native->GetScheduler().WaitIdle());
    }

    GpuDevice* device = nullptr;
    host::gpu::Device* native = nullptr;
    std::vector<GpuResource*> buffers;
};

TEST_F(GpuBufferTest, ADefaultBufferWrittenTwiceUsesOneUploadAndReachesTheGpuAfterTheFlush)
{
    GpuResource* buffer = Make(224, 1, kGpuBindVertexBuffer);
    ASSERT_NE(buffer, nullptr);
    auto* first = static_cast<uint8_t*>(GpuBuffer::Map(buffer, kMapWrite));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GpuBuffer::Map(buffer, kMapWrite), nullptr);  // one writer
    EXPECT_EQ(GpuBuffer::Map(buffer, kMapRead), nullptr);
    std::memset(first, 0x11, 224);
    EXPECT_EQ(GpuBuffer::Unmap(buffer), 0);
    auto* again = static_cast<uint8_t*>(GpuBuffer::Map(buffer, kMapWrite));
    EXPECT_EQ(again, first);
    again[223] = 0x22;
    GpuBuffer::Unmap(buffer);
    EXPECT_TRUE(Impl(buffer)->IsDirty());
    EXPECT_EQ(Impl(buffer)->Binding(), GpuBufferImpl::kBindResource);
    FlushAndSubmit();
    const uint8_t* gpu = Impl(buffer)->NativeResource()->Bytes();
    EXPECT_EQ(gpu[0], 0x11);
    EXPECT_EQ(gpu[222], 0x11);
    EXPECT_EQ(gpu[223], 0x22);
    EXPECT_FALSE(Impl(buffer)->IsDirty());
    // After the flush a new write takes new upload memory.
    auto* fresh = static_cast<uint8_t*>(GpuBuffer::Map(buffer, kMapWrite));
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    GpuBuffer::ReleaseWriteLock(buffer);
    EXPECT_EQ(Impl(buffer)->LockWord().load(), 1);
}

TEST_F(GpuBufferTest, AReadBackBufferShowsItsContentsTwoFramesLaterUntilTheFlush)
{
    GpuBufferDesc desc;
    desc.size = 256;
    desc.memoryKind = 1;
    desc.bindFlags = kGpuBindVertexBuffer;
    desc.cpuAccessFlags = kGpuCpuAccessReadBack;
    GpuResource* buffer = MakeNativeGpuResource<GpuBufferImpl>(GpuObjectKind::kBuffer, 0, desc);
    ASSERT_NE(buffer, nullptr);
    buffers.push_back(buffer);
    buffer->Implementation()->ScheduleFrameWork();
    EXPECT_NE(Impl(buffer)->ReadBackResource(0), Impl(buffer)->ReadBackResource(1));
    // Nothing to read before the first frame begin.
    EXPECT_EQ(GpuBuffer::Map(buffer, kMapRead), nullptr);
    auto write = [&](uint8_t value) {
        auto* data = static_cast<uint8_t*>(GpuBuffer::Map(buffer, kMapWrite));
        ASSERT_NE(data, nullptr);
        std::memset(data, value, 256);
        GpuBuffer::Unmap(buffer);
    };
    // Reads the buffer at the begin of the next frame (the GPU caught up), then ends that frame.
    auto readNext = [&]() -> int {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
        EXPECT_TRUE(native->GetScheduler().WaitIdle());
        auto* data = static_cast<const uint8_t*>(GpuBuffer::Map(buffer, kMapRead));
        if (data == nullptr)
            return -1;
        const int value = data[0] == data[255] ? data[0] : -2;
        GpuBuffer::Unmap(buffer);
        return value;
    };
    write(0x5A);
    for (int frame = 0; frame < 3; ++frame)
        readNext();
    EXPECT_EQ(readNext(), 0x5A);
    write(0xC3);
    // The frame that flushes the write reads it back after its upload into its parity's copy; the
    // next frame still reads the other parity's copy, taken before the write.
    EXPECT_EQ(readNext(), 0x5A);
    EXPECT_EQ(readNext(), 0xC3);
    EXPECT_EQ(readNext(), 0xC3);
    // After the flush the read-back copy is no longer mapped.
    device->BeginFrame();
    device->MidFrame();
    EXPECT_EQ(GpuBuffer::Map(buffer, kMapRead), nullptr);
    device->EndFrame();
}

TEST_F(GpuBufferTest, MapDynamicLargerThanTheBufferReturnsNoneAndLeavesItIdle)
{
    GpuResource* buffer = Make(256, 1, kGpuBindVertexBuffer);
    EXPECT_EQ(GpuBuffer::MapDynamic(buffer, 257), nullptr);
    EXPECT_EQ(Impl(buffer)->LockWord().load(), 1);
    void* dynamic = GpuBuffer::MapDynamic(buffer, 256);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(dynamic) % 256, 0u);
    EXPECT_EQ(GpuBuffer::MapDynamic(buffer, 16), nullptr);
    // A read lock is not dropped by ReleaseWriteLock; the write lock is.
    GpuBuffer::ReleaseWriteLock(buffer);
    EXPECT_EQ(Impl(buffer)->LockWord().load(), 1);
}

TEST_F(GpuBufferTest, TransientConstantBuffersLiveInTheThreadsUploadMemory)
{
    GpuBufferDesc desc;
    desc.size = 96;
    desc.memoryKind = ToByte(GpuMemoryKind::Transient);
    desc.bindFlags = kGpuBindConstantBuffer;
    GpuResource* constants = CreateGpuConstantBuffer(desc, 2);
    ASSERT_NE(constants, nullptr);
    buffers.push_back(constants);
    EXPECT_EQ(Impl(constants)->NativeResource(), nullptr);
    device->BeginFrame();
    void* first = GpuBuffer::Map(constants, kMapWrite);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Impl(constants)->Binding(), GpuBufferImpl::kBindUploadMemory);
    EXPECT_EQ(Impl(constants)->BoundSize(), 96u);
    const uint8_t* ring = device->GetUploadMemory();
    EXPECT_TRUE(first >= ring && first < ring + device->GetUploadSize());
    GpuBuffer::Unmap(constants);
    void* second = GpuBuffer::Map(constants, kMapWrite);
    EXPECT_NE(second, first);
    GpuBuffer::Unmap(constants);
    EXPECT_EQ(GpuBuffer::Map(constants, kMapRead), nullptr);
    EXPECT_EQ(Impl(constants)->LockWord().load(), 1);
}

TEST_F(GpuBufferTest, ShadowedBuffersUploadTheirCopyAndGpuOnlyBuffersNeverMap)
{
    GpuResource* shadowed = Make(128, 4, kGpuBindVertexBuffer);
    auto* copy = static_cast<uint8_t*>(GpuBuffer::Map(shadowed, kMapWrite));
    ASSERT_EQ(copy, Impl(shadowed)->Shadow());
    copy[5] = 9;
    GpuBuffer::Unmap(shadowed);
    EXPECT_EQ(GpuBuffer::Map(shadowed, kMapRead), copy);
    GpuBuffer::Unmap(shadowed);
    FlushAndSubmit();
    EXPECT_EQ(Impl(shadowed)->NativeResource()->Bytes()[5], 9);

    // Kind 6 is never mapped, and a failed map leaves the word as it was.
    GpuResource* gpuOnly = Make(128, 6, kGpuBindVertexBuffer);
    ASSERT_NE(gpuOnly, nullptr);
    EXPECT_EQ(GpuBuffer::Map(gpuOnly, kMapWrite), nullptr);
    EXPECT_EQ(Impl(gpuOnly)->LockWord().load(), 1);
}

TEST_F(GpuBufferTest, TheDefaultStreamBuffersGetTheirContents)
{
    GpuBufferDesc vertexDesc;
    vertexDesc.size = 224;
    vertexDesc.bindFlags = kGpuBindVertexBuffer;
    GpuBufferDesc constantDesc;
    constantDesc.size = 96;
    constantDesc.bindFlags = kGpuBindConstantBuffer;
    GpuResource* vertices = CreateGpuVertexBuffer(vertexDesc, 0);
    GpuResource* constants = CreateGpuConstantBuffer(constantDesc, 2);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(constants, nullptr);
    buffers.push_back(vertices);
    buffers.push_back(constants);
    FillDefaultStreamBuffers(vertices, constants);
    FlushAndSubmit();
    const uint8_t* v = Impl(vertices)->NativeResource()->Bytes();
    const uint8_t first[12] = {255, 255, 255, 255, 0, 0, 0, 255, 1, 2, 3, 255};
    EXPECT_EQ(std::memcmp(v, first, 12), 0);
    EXPECT_EQ(v[32 + 3], 0);     // record 1: a = 0
    EXPECT_EQ(v[6 * 32 + 31], 5);  // record 6: a = 5
    EXPECT_EQ(v[6 * 32 + 28], 5);
    float c[24];
    std::memcpy(c, Impl(constants)->NativeResource()->Bytes(), sizeof(c));
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[4], 1.0f);
    EXPECT_EQ(c[9], 1.0f);
    EXPECT_EQ(c[19], 1.0f);
    EXPECT_FLOAT_EQ(c[20], 0.299f);
    EXPECT_FLOAT_EQ(c[22], 0.114f);

    // A busy vertex buffer is left alone; the constants are still written.
    ASSERT_NE(GpuBuffer::Map(vertices, kMapWrite), nullptr);
    std::memset(Impl(constants)->NativeResource()->Bytes(), 0, 96);
    FillDefaultStreamBuffers(vertices, constants);
    EXPECT_EQ(Impl(vertices)->LockWord().load(), 1);  // the fill's unmap ended the foreign write
    FlushAndSubmit();
    std::memcpy(c, Impl(constants)->NativeResource()->Bytes(), sizeof(c));
    EXPECT_EQ(c[4], 1.0f);
}

}  // namespace

namespace {

TEST_F(GpuBufferTest, APerFrameBufferIsRefreshedPerParityFromTheHalvesOfItsStagingBuffer)
{
    GpuResource* buffer = Make(200, 2, kGpuBindConstantBuffer);
    ASSERT_NE(buffer, nullptr);
    GpuBufferImpl* impl = Impl(buffer);
    EXPECT_TRUE(impl->IsRegistered());
    ASSERT_NE(impl->NativeResource(1), impl->NativeResource(0));
    EXPECT_EQ(impl->GpuSize(), 256u);
    EXPECT_EQ(GpuBuffer::Map(buffer, kMapRead), nullptr);
    EXPECT_EQ(impl->LockWord().load(), 1);
    // The device submits from its second frame on (the first only starts it running).
    device->BeginFrame();
    device->MidFrame();
    device->EndFrame();
    uint8_t* halves[2] = {};
    for (int frame = 0; frame < 2; ++frame) {
        const uint32_t parity = GpuDeviceBase::NextFrameSlot() & 1;
        auto* data = static_cast<uint8_t*>(GpuBuffer::Map(buffer, kMapWrite));
        ASSERT_NE(data, nullptr);
        halves[parity] = data;
        std::memset(data, 0x60 + frame, 256);
        EXPECT_EQ(GpuBuffer::Unmap(buffer), 0);
        EXPECT_FALSE(impl->IsDirty());  // refreshed every frame without a flush
        EXPECT_EQ(impl->BoundTarget(), impl->NativeResource(parity));
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
        ASSERT_TRUE(native->GetScheduler().WaitIdle());
        EXPECT_EQ(impl->NativeResource(parity)->Bytes()[255], 0x60 + frame);
    }
    // Two consecutive frames wrote the two halves, half a staging buffer apart.
    EXPECT_EQ(halves[1] - halves[0], 256);
    EXPECT_EQ(impl->NativeResource(0)->Bytes()[0] + impl->NativeResource(1)->Bytes()[0], 0x60 + 0x61);
    UploadBufferManager* uploads = device->GetUploadBufferManager();
    EXPECT_EQ(uploads->StagingRecordsInUse(), 1u);
    // On its way out it is retired first (the pass begun since no longer copies it) and
    // released frames later; the pass after the release frees its record.
    impl->PrepareDeferredDestroy();
    device->BeginFrame();
    device->MidFrame();
    device->EndFrame();
    EXPECT_EQ(uploads->StagingList()->RecordedCommandCount(), 0u);
    EXPECT_EQ(uploads->StagingRecordsInUse(), 1u);
    buffers.clear();
    buffer->Release();
    device->BeginFrame();
    device->MidFrame();
    device->EndFrame();
    EXPECT_EQ(uploads->StagingRecordsInUse(), 0u);
}

}  // namespace

namespace {

TEST_F(GpuBufferTest, BeforeTheDeviceRunsTheFlushSubmitsTheUploadsItself)
{
    // A new device is not running yet: its first frame submits nothing at its end.
    ASSERT_NE(device->GetDeviceState(), GpuDeviceState::kRunning);
    GpuResource* buffer = Make(256, 1, kGpuBindVertexBuffer);
    GpuResource* perFrame = Make(256, 2, kGpuBindVertexBuffer);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(perFrame, nullptr);
    const uint32_t parity = GpuDeviceBase::NextFrameSlot() & 1;
    for (GpuResource* written : {buffer, perFrame}) {
        auto* data = static_cast<uint8_t*>(GpuBuffer::Map(written, kMapWrite));
        ASSERT_NE(data, nullptr);
        std::memset(data, 0x3C, 256);
        GpuBuffer::Unmap(written);
    }
    const uint64_t frames = device->GetUploadBufferManager()->FrameCount();
    device->BeginFrame();
    device->MidFrame();
    EXPECT_EQ(device->GetUploadBufferManager()->FrameCount(), frames + 1);
    ASSERT_TRUE(native->GetScheduler().WaitIdle());
    EXPECT_EQ(Impl(buffer)->NativeResource()->Bytes()[255], 0x3C);
    EXPECT_EQ(Impl(perFrame)->NativeResource(parity)->Bytes()[255], 0x3C);
    device->EndFrame();
    // Running now: the flush leaves the submission to the frame's end.
    device->BeginFrame();
    device->MidFrame();
    EXPECT_EQ(device->GetUploadBufferManager()->FrameCount(), frames + 1);
    device->EndFrame();
    EXPECT_EQ(device->GetUploadBufferManager()->FrameCount(), frames + 2);
}

}  // namespace

#include "data/storage/DirectStorageManager.h"
#include "data/storage/StorageSystem.h"
#include "data/storage/StorageThreadSlots.h"
#include "data/storage/tests/QueueFixture.h"
#include "host/dstorage/File.h"
#include "host/dstorage/Queue.h"
#include "host/gpu/Device.h"

#include <gtest/gtest.h>

#include <thread>

namespace storage_test {
namespace {

using host::dstorage::Request;

class DirectStorageManagerTest : public QueueStorageFixture {
protected:
    // A loose file of known bytes opened through the manager.
    host::dstorage::File* OpenBytes(const std::vector<uint8_t>& bytes)
    {
        const std::string path = Content("bytes.bin");
        WriteBytes(path, bytes);
        host::dstorage::File* file = nullptr;
        EXPECT_EQ(m_manager->OpenFile(path.c_str(), &file), kResultOk);
        return file;
    }
    static Request FileRead(host::dstorage::File* file, uint64_t offset, uint32_t size, void* into, uint32_t room)
    {
        Request r;
        r.source.file = {file, offset, size};
        r.destination.memory = {into, room};
        r.uncompressedSize = size;
        return r;
    }
    uint32_t CurrentSlot(uint32_t kind) { return m_manager->GetThreadContext()->currentQueue[kind]; }
};

TEST_F(DirectStorageManagerTest, StartMakesTheQueuesStatusesAndThisThreadsContext)
{
    StartStorage();
    ASSERT_NE(m_manager, nullptr);
    EXPECT_TRUE(m_storage->DirectStorageInUse());
    EXPECT_FALSE(GetCpuCopyFlag());
    EXPECT_EQ(m_manager->FreeQueueCount(0), 48u);
    EXPECT_EQ(m_manager->FreeQueueCount(1), 2u);
    EXPECT_EQ(m_manager->FreeQueueCount(2), 14u);
    EXPECT_EQ(m_manager->FreeStatusCount(), 4096u);
    EXPECT_EQ(m_manager->StagingBufferSize(), 0x8000000u);
    EXPECT_EQ(m_manager->Slot(47).kind, 0);
    EXPECT_EQ(m_manager->Slot(48).kind, 1);
    EXPECT_EQ(m_manager->Slot(50).kind, 2);
    EXPECT_EQ(m_manager->Slot(50).queue->Desc().sourceType, host::dstorage::SourceType::kMemory);
    EXPECT_EQ(m_manager->Slot(0).queue->Desc().capacity, 8192);
    EXPECT_EQ(m_manager->Slot(63).queue->Desc().capacity, 2048);
    EXPECT_NE(m_manager->Slot(0).queue->Desc().device, nullptr);
    EXPECT_NE(StorageThreadSlots::Get(), nullptr);
    EXPECT_NE(m_manager->GetThreadContext(), nullptr);
}

TEST_F(DirectStorageManagerTest, SwitchesThatKeepTheManagerAway)
{
    StorageStartOptions off;
    off.disableDirectStorage = true;
    StartStorage(off);
    EXPECT_EQ(m_manager, nullptr);
    EXPECT_FALSE(m_storage->DirectStorageInUse());
    EXPECT_TRUE(GetCpuCopyFlag());
    StorageSystem::Destroy();

    // A device below shader model 6.0: the flag stays, but no manager exists and reads are plain.
    host::gpu::AdapterProfile old;
    old.highestShaderModel = 0x51;
    host::gpu::Device* device = host::gpu::Device::Create(old);
    StorageStartOptions withDevice;
    withDevice.gpuDevice = device;
    StartStorage(withDevice);
    EXPECT_EQ(m_manager, nullptr);
    EXPECT_TRUE(m_storage->DirectStorageInUse());
    StorageSystem::Destroy();
    device->Release();

    StorageStartOptions noDevice;
    noDevice.disableDirectDevice = true;
    StartStorage(noDevice);
    ASSERT_NE(m_manager, nullptr);
    EXPECT_FALSE(m_manager->DirectDevice());
    EXPECT_EQ(m_manager->Slot(0).queue->Desc().device, nullptr);
    EXPECT_TRUE(GetCpuCopyFlag());
}

TEST_F(DirectStorageManagerTest, ConfigurationFollowsDriveAdapterAndOptions)
{
    struct Case {
        const char* what;
        uint32_t seekKind, busType, vendor;
        bool noBuffering, noGpuDecompression, enableBuiltIn;
        int32_t threads;
        bool forced, gpuDecompressionOff;
        int32_t builtIn;
    } cases[] = {
        {"NVMe drive", 2, 17, 0x10DE, false, false, false, 0, false, false, -1},
        {"SATA solid-state drive", 2, 11, 0x10DE, false, false, false, 0, true, false, -1},
        {"hard disk", 1, 11, 0x10DE, false, false, false, 0, true, false, -1},
        {"hard disk, /disable_file_buffering", 1, 11, 0x10DE, true, false, false, 0, false, false, -1},
        {"Intel adapter", 2, 17, 0x8086, false, false, false, 0, false, true, -1},
        {"/disable_gpu_decompression", 2, 17, 0x1002, false, true, false, 0, false, true, -1},
        {"/enable_builtin_cpu_decompression", 2, 17, 0x1002, false, false, true, 0, false, false, 0},
        {"thread count", 2, 17, 0x1002, false, false, false, 4, false, false, 4},
    };
    for (const Case& c : cases) {
        StorageStartOptions options;
        options.disableFileBuffering = c.noBuffering;
        options.disableGpuDecompression = c.noGpuDecompression;
        options.enableBuiltinCpuDecompression = c.enableBuiltIn;
        options.cpuDecompressionThreads = c.threads;
        DirectStorageSetup setup;
        setup.adapterVendor = c.vendor;
        setup.driveSeekKind = c.seekKind;
        setup.driveBusType = c.busType;
        ASSERT_EQ(CreateDirectStorageManager(options, setup), kResultOk) << c.what;
        DirectStorageManager* manager = GetDirectStorageManager();
        EXPECT_EQ(manager->FileBufferingForced(), c.forced) << c.what;
        EXPECT_EQ(manager->Configuration().forceFileBuffering, c.forced) << c.what;
        EXPECT_EQ(manager->Configuration().disableBypassIo, c.forced) << c.what;
        EXPECT_EQ(manager->Configuration().disableGpuDecompression, c.gpuDecompressionOff) << c.what;
        EXPECT_EQ(manager->Configuration().numBuiltInCpuDecompressionThreads, c.builtIn) << c.what;
        EXPECT_EQ(manager->Decompression().SelectionFlags(), c.builtIn == -1 ? 3u : 1u) << c.what;
        EXPECT_LE(manager->Decompression().WorkerCount(), c.builtIn == -1 ? 8u : 2u) << c.what;
        EXPECT_EQ(DestroyDirectStorageManager(), kResultOk);
    }
}

TEST_F(DirectStorageManagerTest, ASecondManagerOrASecondSlotTableIsRefused)
{
    StartStorage();
    EXPECT_EQ(CreateDirectStorageManager(StorageStartOptions(), DirectStorageSetup()), kStorageExists);
    EXPECT_EQ(StorageThreadSlots::Create(), ResultCode(0x96020000));
    EXPECT_EQ(GetDirectStorageManager(), m_manager);
}

TEST_F(DirectStorageManagerTest, ReadsWaitedForAndPolledGiveTheFileBytes)
{
    StartStorage();
    const std::vector<uint8_t> bytes = Bytes(200000, 4);
    host::dstorage::File* file = OpenBytes(bytes);
    std::vector<uint8_t> a(1000), b(1000);
    ASSERT_EQ(m_manager->EnqueueAndWait(FileRead(file, 5, 1000, a.data(), 1000), 0), kResultOk);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), bytes.begin() + 5));
    EXPECT_EQ(CurrentSlot(0), kNoStorageIndex) << "a waited submit gives the queue back";

    ASSERT_EQ(m_manager->Enqueue(FileRead(file, 150000, 1000, b.data(), 1000), 1), kResultOk);
    const uint16_t status = m_manager->AcquireStatus(1);
    m_manager->AddStatusUse(status);  // as a reader that polls it
    ASSERT_EQ(m_manager->SubmitAllAsync(), kResultOk);
    for (int i = 0; i < 5000 && m_manager->Status(status).state.load() != kStatusComplete; ++i) {
        m_manager->PollCompletions();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(m_manager->Status(status).state.load(), kStatusComplete);
    EXPECT_EQ(m_manager->Status(status).result.load(), 0);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), bytes.begin() + 150000));
    EXPECT_EQ(m_manager->ReleaseStatus(status), 0u);
    EXPECT_EQ(m_manager->FreeStatusCount(), 4096u) << "every entry is free again";
    EXPECT_EQ(m_manager->SubmissionsInFlight(), 0u);
    EXPECT_EQ(m_manager->FreeQueueCount(1), 2u);
    file->Release();
}

TEST_F(DirectStorageManagerTest, AFailedReadIsAFailureOfTheWaitedSubmit)
{
    StartStorage();
    host::dstorage::File* file = OpenBytes(Bytes(100, 5));
    std::vector<uint8_t> into(64);
    EXPECT_TRUE(Failed(m_manager->EnqueueAndWait(FileRead(file, 80, 64, into.data(), 64), 0)))
        << "a read past the end of the file must not come back as success";
    EXPECT_EQ(m_manager->EnqueueAndWait(FileRead(file, 0, 64, into.data(), 64), 0), kResultOk);
    file->Release();
}

TEST_F(DirectStorageManagerTest, RequestsAreBatchedPerThreadAndKindAndSplitPastStaging)
{
    StartStorage();
    host::dstorage::File* file = OpenBytes(Bytes(64, 6));
    std::vector<uint8_t> into(64);
    ASSERT_EQ(m_manager->Enqueue(FileRead(file, 0, 8, into.data(), 8), 0), kResultOk);
    const uint32_t slot = CurrentSlot(0);
    ASSERT_EQ(m_manager->Enqueue(FileRead(file, 8, 8, into.data() + 8, 8), 0), kResultOk);
    EXPECT_EQ(CurrentSlot(0), slot) << "one queue for both requests";
    EXPECT_EQ(m_manager->Slot(slot).pendingRequests.load(), 2u);
    EXPECT_EQ(m_manager->Slot(slot).claimed.load(), 1u);
    EXPECT_EQ(m_manager->SubmitMemoryQueueAndWait(), kStorageNoQueue);
    ASSERT_EQ(m_manager->SubmitAndWait(), kResultOk);
    EXPECT_EQ(m_manager->Slot(slot).claimed.load(), 0u);

    // 300 MiB uncompressed into memory: 128, 128 and 44 MiB pieces (never submitted here).
    constexpr uint32_t kMiB = 1u << 20;
    Request huge = FileRead(file, 0, 300 * kMiB, reinterpret_cast<void*>(uintptr_t{0x1000}), 300 * kMiB);
    ASSERT_EQ(m_manager->Enqueue(huge, 1), kResultOk);
    const uint32_t hugeSlot = CurrentSlot(1);
    EXPECT_EQ(m_manager->Slot(hugeSlot).pendingRequests.load(), 3u);
    EXPECT_EQ(m_manager->Slot(hugeSlot).queue->PendingCount(), 3u);

    Request packed = huge;
    packed.options.compressionFormat = host::dstorage::kCompressionGDeflate;
    packed.source.file.size = 1000;
    EXPECT_EQ(m_manager->Enqueue(packed, 0), kStorageBadArgument) << "compressed requests are never split";
    packed.uncompressedSize = 0;
    packed.source.file.size = 100;
    EXPECT_EQ(m_manager->Enqueue(packed, 0), kStorageBadArgument);
    Request empty = FileRead(file, 0, 0, into.data(), 64);
    EXPECT_EQ(m_manager->Enqueue(empty, 0), kStorageBadArgument);
    file->Release();
}

TEST_F(DirectStorageManagerTest, The257thThreadGetsNoContext)
{
    StartStorage();
    // This thread took the first context at start; 255 more threads take the rest.
    std::atomic<int> refused{0};
    for (int i = 0; i < 256; ++i) {
        std::thread t([&] {
            if (m_manager->GetThreadContext() == nullptr) ++refused;
        });
        t.join();
    }
    EXPECT_EQ(refused.load(), 1);
    std::thread last([&] {
        std::vector<uint8_t> into(8);
        EXPECT_EQ(m_manager->SubmitAndWait(), kStorageTooManyThreads);
        EXPECT_EQ(m_manager->AcquireStatus(0), kNoStorageIndex);
    });
    last.join();
}

}  // namespace
}  // namespace storage_test

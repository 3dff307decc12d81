#include "host/codec/GDeflate.h"
#include "host/dstorage/Factory.h"
#include "host/dstorage/File.h"
#include "host/dstorage/Queue.h"
#include "host/dstorage/StatusArray.h"
#include "host/gpu/testing/DeviceFixture.h"
#include "host/sync/Event.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace host::dstorage;

namespace {

std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>((x >> 24) % 7);  // compressible
    }
    return bytes;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out(host::GDeflateCompressBound(bytes.size()));
    size_t size = out.size();
    EXPECT_TRUE(host::GDeflateCompress(out.data(), &size, bytes.data(), bytes.size()));
    out.resize(size);
    return out;
}

// A fresh factory per test with the configuration the test asks for, a file of plain bytes
// followed by their GDeflate stream, and a status array.
class StorageQueueTest : public host::gpu::testing::DeviceFixture {
protected:
    void Start(int32_t builtInThreads)
    {
        Configuration configuration;
        configuration.numBuiltInCpuDecompressionThreads = builtInThreads;
        ASSERT_EQ(Factory::SetConfiguration(configuration), kOk);
        ASSERT_EQ(Factory::Get(&factory), kOk);
        factory->SetStagingBufferSize(0x100000);
        plain = Pattern(100000, 3);
        packed = Compress(plain);
        path = ::testing::TempDir() + "dstorage_" + std::to_string(::getpid()) + ".bin";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(plain.data(), 1, plain.size(), f);
        std::fwrite(packed.data(), 1, packed.size(), f);
        std::fclose(f);
        ASSERT_EQ(factory->OpenFile(path.c_str(), &file), kOk);
        ASSERT_EQ(factory->CreateStatusArray(8, "test", &status), kOk);
    }
    void TearDown() override
    {
        if (queue) queue->Release();
        if (status) status->Release();
        if (file) file->Release();
        if (factory) factory->Release();
        std::remove(path.c_str());
        DeviceFixture::TearDown();
    }
    Queue* MakeFileQueue(host::gpu::Device* withDevice)
    {
        QueueDesc desc;
        desc.capacity = 64;
        desc.device = withDevice;
        EXPECT_EQ(factory->CreateQueue(desc, &queue), kOk);
        return queue;
    }
    Request FileRequest(uint64_t offset, uint32_t size, void* into, uint32_t room)
    {
        Request r;
        r.source.file = {file, offset, size};
        r.destination.memory = {into, room};
        return r;
    }
    HResult RunAndWait(uint32_t index)
    {
        queue->EnqueueStatus(status, index);
        queue->Submit();
        for (int i = 0; i < 5000 && !status->IsComplete(index); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return status->GetHResult(index);
    }

    Factory* factory = nullptr;
    File* file = nullptr;
    StatusArray* status = nullptr;
    Queue* queue = nullptr;
    std::vector<uint8_t> plain, packed;
    std::string path;
};

}  // namespace

TEST_F(StorageQueueTest, PlainAndGDeflateReadsGiveTheFileBytes)
{
    Start(0);
    MakeFileQueue(nullptr);
    std::vector<uint8_t> a(plain.size()), b(plain.size());
    queue->EnqueueRequest(FileRequest(0, static_cast<uint32_t>(plain.size()), a.data(), static_cast<uint32_t>(a.size())));
    Request compressed = FileRequest(plain.size(), static_cast<uint32_t>(packed.size()), b.data(), static_cast<uint32_t>(b.size()));
    compressed.options.compressionFormat = kCompressionGDeflate;
    compressed.uncompressedSize = static_cast<uint32_t>(plain.size());
    queue->EnqueueRequest(compressed);
    EXPECT_EQ(status->GetHResult(0), kOk);
    queue->EnqueueStatus(status, 0);
    EXPECT_EQ(status->GetHResult(0), kPending) << "a status write reads pending until reached";
    host::Event done(true, false);
    queue->EnqueueSetEvent(&done);
    queue->Submit();
    ASSERT_TRUE(done.Wait(5000));
    EXPECT_EQ(status->GetHResult(0), kOk);
    EXPECT_EQ(a, plain);
    EXPECT_EQ(b, plain);
    EXPECT_EQ(queue->CompletedRequests(), 2u);
}

TEST_F(StorageQueueTest, AStatusCarriesTheFirstFailureSinceTheLastOne)
{
    Start(0);
    MakeFileQueue(nullptr);
    std::vector<uint8_t> into(16);
    queue->EnqueueRequest(FileRequest(plain.size() + packed.size() - 8, 16, into.data(), 16));  // past the end
    EXPECT_NE(RunAndWait(1), kOk);
    queue->EnqueueRequest(FileRequest(0, 16, into.data(), 16));
    EXPECT_EQ(RunAndWait(2), kOk) << "an earlier failure does not stain a later status";
    EXPECT_NE(queue->RetrieveFirstFailure(), kOk);
    EXPECT_EQ(queue->RetrieveFirstFailure(), kOk);
}

TEST_F(StorageQueueTest, RefusedRequests)
{
    Start(0);
    MakeFileQueue(nullptr);
    std::vector<uint8_t> into(plain.size());
    const uint32_t room = static_cast<uint32_t>(into.size());
    struct Case {
        const char* what;
        Request request;
        HResult expected;
    };
    std::vector<Case> cases;
    cases.push_back({"empty source", FileRequest(0, 0, into.data(), room), kInvalidArg});
    cases.push_back({"room too small", FileRequest(0, 64, into.data(), 32), kInvalidArg});
    cases.push_back({"beyond the staging buffer", FileRequest(0, 0x100001, into.data(), 0x100001), kInvalidArg});
    Request noSize = FileRequest(plain.size(), static_cast<uint32_t>(packed.size()), into.data(), room);
    noSize.options.compressionFormat = kCompressionGDeflate;
    cases.push_back({"compressed without uncompressed size", noSize, kInvalidArg});
    Request unknown = noSize;
    unknown.uncompressedSize = room;
    unknown.options.compressionFormat = 7;
    cases.push_back({"unknown built-in format", unknown, kInvalidArg});
    Request toBuffer = FileRequest(0, 64, nullptr, 0);
    toBuffer.options.destinationType = DestinationType::kBuffer;
    toBuffer.destination.buffer = {nullptr, 0, 64};
    cases.push_back({"GPU destination on a queue without a device", toBuffer, kNoDevice});
    Request memorySource;
    memorySource.options.sourceType = SourceType::kMemory;
    memorySource.source.memory = {plain.data(), 16};
    memorySource.destination.memory = {into.data(), room};
    cases.push_back({"memory source on a file queue", memorySource, kInvalidArg});
    for (const Case& c : cases) EXPECT_EQ(factory->Execute(c.request, queue->Desc()), c.expected) << c.what;
}

TEST_F(StorageQueueTest, GpuBufferDestinationsLandInTheResource)
{
    Start(0);
    MakeFileQueue(device);
    host::gpu::Resource* buffer = MakeResource(BufferDesc(plain.size() + 100));
    Request r = FileRequest(plain.size(), static_cast<uint32_t>(packed.size()), nullptr, 0);
    r.options.compressionFormat = kCompressionGDeflate;
    r.options.destinationType = DestinationType::kBuffer;
    r.destination.buffer = {buffer, 100, static_cast<uint32_t>(plain.size())};
    r.uncompressedSize = static_cast<uint32_t>(plain.size());
    queue->EnqueueRequest(r);
    ASSERT_EQ(RunAndWait(0), kOk);
    EXPECT_EQ(std::vector<uint8_t>(buffer->Bytes() + 100, buffer->Bytes() + 100 + plain.size()), plain);
}

TEST_F(StorageQueueTest, WithoutBuiltInDecompressionGDeflateGoesToTheCustomQueue)
{
    Start(-1);
    MakeFileQueue(nullptr);
    std::vector<uint8_t> into(plain.size());
    Request r = FileRequest(plain.size(), static_cast<uint32_t>(packed.size()), into.data(), static_cast<uint32_t>(into.size()));
    r.options.compressionFormat = kCompressionGDeflate;
    r.uncompressedSize = static_cast<uint32_t>(plain.size());
    queue->EnqueueRequest(r);
    EXPECT_EQ(RunAndWait(0), kFail) << "nobody serves the custom queue: the request fails instead of hanging";

    CustomDecompressionQueue* custom = nullptr;
    ASSERT_EQ(factory->GetCustomDecompressionQueue(&custom), kOk);
    std::thread server([&] {
        ASSERT_TRUE(custom->GetEvent()->Wait(5000));
        CustomRequest got[4];
        uint32_t count = 0;
        EXPECT_EQ(custom->GetRequests(kCustomSelectCustomFormats, 4, got, &count), kOk);
        EXPECT_EQ(count, 0u) << "GDeflate is not one of the custom formats";
        ASSERT_EQ(custom->GetRequests(kCustomSelectCustomFormats | kCustomSelectBuiltInFormats, 4, got, &count), kOk);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(got[0].compressionFormat, kCompressionGDeflate);
        EXPECT_EQ(got[0].flags, 0u);
        size_t written = 0;
        const bool ok = host::GDeflateDecompress(got[0].destination, got[0].destinationSize, got[0].source,
                                                 got[0].sourceSize, &written);
        CustomResult answer{got[0].id, ok ? kOk : kFail};
        custom->SetRequestResults(1, &answer);
    });
    queue->EnqueueRequest(r);
    EXPECT_EQ(RunAndWait(1), kOk);
    server.join();
    EXPECT_EQ(into, plain);
    EXPECT_EQ(custom->Release(), 0u);
}

TEST_F(StorageQueueTest, ConfigurationIsFixedWhileTheFactoryLives)
{
    Start(0);
    EXPECT_EQ(Factory::SetConfiguration(Configuration()), kAlreadyRunning);
    Factory* again = nullptr;
    ASSERT_EQ(Factory::Get(&again), kOk);
    EXPECT_EQ(again, factory);
    again->Release();
    Factory::FailNextCreates(1, kOutOfMemory);
    Queue* refused = nullptr;
    EXPECT_EQ(factory->CreateQueue(QueueDesc(), &refused), kOutOfMemory);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(StorageQueueTest, AFullQueueSubmitsItself)
{
    Start(0);
    QueueDesc desc;
    desc.capacity = 4;
    ASSERT_EQ(factory->CreateQueue(desc, &queue), kOk);
    std::vector<uint8_t> into(4 * 16);
    for (int i = 0; i < 4; ++i) queue->EnqueueRequest(FileRequest(i * 16, 16, into.data() + i * 16, 16));
    EXPECT_EQ(queue->PendingCount(), 0u);
    for (int i = 0; i < 5000 && queue->CompletedRequests() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(std::vector<uint8_t>(into.begin(), into.end()), std::vector<uint8_t>(plain.begin(), plain.begin() + 64));
}

#include "data/storage/FileReader.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageReadRequest.h"
#include "data/storage/ZlibCompression.h"
#include "data/storage/tests/QueueFixture.h"
#include "host/gpu/Device.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Resource.h"

#include <gtest/gtest.h>

#include <thread>

namespace storage_test {
namespace {

// Packs and loose files read through the storage queues, compared with the bytes written.
class StorageQueueReadTest : public QueueStorageFixture {
protected:
    void TearDown() override
    {
        ReleaseAll();  // readers and resources go before the memory system and the device
        if (m_storage)
            for (auto& pack : m_packs) m_storage->RemovePack(pack.get());
        m_packs.clear();  // their chunk caches go back to the memory system
        QueueStorageFixture::TearDown();
    }
    // The members every test pack holds: stored, a zlib container kept stored, one GDeflate
    // stream, blocks, aligned blocks and two members of one chunk.
    void MountMembers()
    {
        TestPackBuilder builder("m");
        stored = Bytes(5000, 14);
        stream = Bytes(100000, 9);
        blocked = Bytes(3 * 65536 + 500, 10);
        aligned = Bytes(2 * 131072 + 7, 11);
        a = Bytes(4000, 12);
        b = Bytes(6000, 13);
        zlibPlain = Bytes(150000, 15);
        ASSERT_EQ(BuildZlibContainer(&zlibContainer, zlibPlain.data(), zlibPlain.size(), true), 0);
        builder.Stored("stored.bin", stored);
        builder.Stored("zlib.bin", zlibContainer);
        builder.Stream("stream.bin", stream);
        builder.Blocks("blocked.bin", blocked);
        builder.Blocks("aligned.bin", aligned, 1, true);
        builder.Chunk("a.bin", a, 0);
        builder.Chunk("b.bin", b, 0);
        Mount(builder, "0003.pac");
    }
    FileReader* OpenReader(const std::string& relative)
    {
        FileReader* reader = nullptr;
        EXPECT_EQ(CreateFileReader(&reader), kResultOk);
        EXPECT_EQ(reader->Open(Content(relative).c_str(), StorageOpenMode::Read), kResultOk);
        m_readers.push_back(reader);
        return reader;
    }
    static std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, uint64_t offset, uint64_t count)
    {
        const uint64_t n = std::min<uint64_t>(count, v.size() - offset);
        return std::vector<uint8_t>(v.begin() + offset, v.begin() + offset + n);
    }
    host::gpu::Resource* MakeBuffer(uint64_t size)
    {
        host::gpu::ResourceDesc desc;
        desc.dimension = host::gpu::ResourceDimension::kBuffer;
        desc.width = size;
        desc.layout = host::gpu::TextureLayout::kRowMajor;
        return MakeResource(desc);
    }
    host::gpu::Resource* MakeTexture(uint32_t width, uint32_t height, uint16_t mips = 1)
    {
        host::gpu::ResourceDesc desc;
        desc.dimension = host::gpu::ResourceDimension::kTexture2D;
        desc.width = width;
        desc.height = height;
        desc.mipLevels = mips;
        desc.format = host::gpu::kFormatR8G8B8A8Unorm;
        return MakeResource(desc);
    }
    host::gpu::Resource* MakeResource(const host::gpu::ResourceDesc& desc)
    {
        host::gpu::Resource* resource = nullptr;
        EXPECT_EQ(m_storage->StorageDevice()->CreateCommittedResource(host::gpu::HeapType::kDefault, desc, 0, nullptr,
                                                                      &resource),
                  host::gpu::kOk);
        m_resources.push_back(resource);
        return resource;
    }
    void ReleaseAll()
    {
        for (FileReader* reader : m_readers) DestroyFileReader(reader);
        m_readers.clear();
        for (host::gpu::Resource* r : m_resources) r->Release();
        m_resources.clear();
    }

    std::vector<uint8_t> stored, stream, blocked, aligned, a, b, zlibPlain, zlibContainer;
    std::vector<FileReader*> m_readers;
    std::vector<host::gpu::Resource*> m_resources;
};

TEST_F(StorageQueueReadTest, EveryMemberReadsAsWrittenWholeAndInParts)
{
    for (const bool queues : {true, false}) {
        SCOPED_TRACE(queues ? "through the storage queues" : "plain reads");
        StorageStartOptions options;
        options.disableDirectStorage = !queues;
        StartStorage(options);
        MountMembers();
        struct Part {
            const char* name;
            const std::vector<uint8_t>* bytes;
            uint64_t offset, count;
        };
        const Part parts[] = {
            {"m/stored.bin", &stored, 0, ~0ull},      {"m/stored.bin", &stored, 4000, 2000},
            {"m/zlib.bin", &zlibContainer, 0, ~0ull}, {"m/stream.bin", &stream, 0, ~0ull},
            {"m/stream.bin", &stream, 99990, 100},    {"m/blocked.bin", &blocked, 0, ~0ull},
            {"m/blocked.bin", &blocked, 70000, 10000}, {"m/blocked.bin", &blocked, 65000, 70000},
            {"m/aligned.bin", &aligned, 0, ~0ull},    {"m/aligned.bin", &aligned, 131000, 1000},
            {"m/a.bin", &a, 0, ~0ull},                {"m/b.bin", &b, 5990, 100},
        };
        for (const Part& p : parts) {
            SCOPED_TRACE(testing::Message() << p.name << " @" << p.offset);
            FileReader* reader = OpenReader(p.name);
            const bool viaQueues = queues && std::string(p.name) != "m/aligned.bin";
            EXPECT_EQ(reader->File().Access() == StorageAccess::DirectStorage, viaQueues);
            const auto expected = Slice(*p.bytes, p.offset, p.count);
            std::vector<uint8_t> got(expected.size());
            ASSERT_EQ(reader->ReadInto(got.data(), got.size(), p.offset), kResultOk);
            EXPECT_EQ(got, expected);
            // The main read, waited for, gives the same.
            std::vector<uint8_t> again(expected.size());
            ASSERT_EQ(reader->File().Read(again.data(), again.size(), p.offset, true), kResultOk);
            EXPECT_EQ(again, expected);
        }
        // The zlib member decodes to its plain bytes.
        std::vector<uint8_t> decoded(zlibPlain.size());
        uint64_t size = decoded.size();
        EXPECT_EQ(DecompressContainer(decoded.data(), &size, zlibContainer.data(), zlibContainer.size(), 15, nullptr, 0), 0);
        EXPECT_EQ(decoded, zlibPlain);
        ReleaseAll();
        for (auto& pack : m_packs) m_storage->RemovePack(pack.get());
        m_packs.clear();
        StorageSystem::Destroy();
        m_storage = nullptr;
    }
}

TEST_F(StorageQueueReadTest, ReadsWithoutWaitAreBatchedSubmittedOnceAndPolled)
{
    StartStorage();
    MountMembers();
    struct Pending {
        FileReader* reader;
        const std::vector<uint8_t>* bytes;
        uint64_t offset, count;
        std::vector<uint8_t> into;
        bool done = false;
    };
    std::vector<Pending> reads;
    reads.push_back({OpenReader("m/stored.bin"), &stored, 100, 1000, {}});
    reads.push_back({OpenReader("m/stream.bin"), &stream, 0, 100000, {}});
    reads.push_back({OpenReader("m/blocked.bin"), &blocked, 70000, 10000, {}});
    reads.push_back({OpenReader("m/a.bin"), &a, 10, 100, {}});
    for (Pending& p : reads) {
        p.into.resize(p.count);
        const Result r = p.reader->File().EnqueueRead(p.into.data(), p.count, p.offset);
        ASSERT_TRUE(r == kResultOk || r == 3) << r;
        p.done = r == 3;
    }
    ASSERT_EQ(m_manager->SubmitAllAsync(), kResultOk);
    for (int spin = 0; spin < 5000; ++spin) {
        bool all = true;
        for (Pending& p : reads) {
            Result result = kResultOk;
            if (!p.done && p.reader->File().Poll(&result)) {
                EXPECT_EQ(result, kResultOk);
                p.done = true;
            }
            all = all && p.done;
        }
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (Pending& p : reads) {
        ASSERT_TRUE(p.done);
        EXPECT_EQ(p.into, Slice(*p.bytes, p.offset, p.count));
    }
    EXPECT_EQ(m_manager->FreeStatusCount(), 4096u) << "every status entry came back";
    EXPECT_EQ(m_manager->SubmissionsInFlight(), 0u);

    // One read without wait through the main read, then Poll.
    FileReader* reader = OpenReader("m/stream.bin");
    std::vector<uint8_t> part(500);
    ASSERT_EQ(reader->File().Read(part.data(), part.size(), 1000, false), kResultOk);
    Result result = -1;
    for (int spin = 0; spin < 5000 && !reader->File().Poll(&result); ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(result, kResultOk);
    EXPECT_EQ(part, Slice(stream, 1000, 500));
    EXPECT_EQ(m_manager->FreeStatusCount(), 4096u);
}

TEST_F(StorageQueueReadTest, LooseFilesOpenThroughTheQueuesAndRefuseWrites)
{
    StartStorage();
    const std::string path = Content("loose.bin");
    const auto bytes = Bytes(70000, 3);
    WriteBytes(path, bytes);
    StorageFile file;
    ASSERT_EQ(file.Open(path.c_str(), StorageOpenMode::Read), kResultOk);
    EXPECT_EQ(file.Access(), StorageAccess::DirectStorage);
    EXPECT_EQ(file.Size(), bytes.size());
    std::vector<uint8_t> got(300);
    uint64_t position = 69800;
    ASSERT_EQ(file.ReadAt(got.data(), 200, &position), kResultOk);
    EXPECT_EQ(position, 70000u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 200, bytes.begin() + 69800));
    EXPECT_EQ(file.Read(got.data(), 10, 70001, true), kStorageOffsetBeyondEnd);
    EXPECT_EQ(file.Read(got.data(), 10, 70000, true), kResultOk) << "zero bytes at the end";
    uint64_t at = 0;
    EXPECT_EQ(file.WriteAt("x", 1, &at), kStorageBadAccessMode);
    std::vector<uint8_t> range(100);
    ASSERT_EQ(ReadFileRange(path.c_str(), range.data(), 100, 500), kResultOk);
    EXPECT_TRUE(std::equal(range.begin(), range.end(), bytes.begin() + 500));
    StorageFile located;
    located.SetOpenOnLookup(true);
    EXPECT_TRUE(LocateFile(path.c_str(), &located));
    EXPECT_EQ(located.Access(), StorageAccess::DirectStorage);
    EXPECT_TRUE(located.IsOpen());
    EXPECT_EQ(located.Size(), bytes.size());
}

// Requests into GPU buffers and textures: straight from the queues, through CPU copies, and on
// plain reads; all give the same resource bytes.
TEST_F(StorageQueueReadTest, RequestsLandInGpuBuffersAndTextures)
{
    struct Mode {
        const char* what;
        bool noQueues, noDirectDestination;
    } modes[] = {{"direct destinations", false, false}, {"CPU copies", false, true}, {"plain reads", true, false}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.what);
        StorageStartOptions options;
        options.disableDirectStorage = mode.noQueues;
        options.disableDirectDestination = mode.noDirectDestination;
        StartStorage(options);
        const auto plain = Bytes(64 * 64 * 4, 21);
        std::vector<uint8_t> packed(host::GDeflateCompressBound(plain.size()));
        size_t packedSize = packed.size();
        ASSERT_TRUE(host::GDeflateCompress(packed.data(), &packedSize, plain.data(), plain.size()));
        packed.resize(packedSize);
        std::vector<uint8_t> file = plain;
        file.insert(file.end(), packed.begin(), packed.end());
        WriteBytes(Content("gpu.bin"), file);
        FileReader* reader = OpenReader("gpu.bin");

        // A buffer from the plain bytes, another from the GDeflate stream.
        host::gpu::Resource* buffer = MakeBuffer(plain.size());
        StorageReadRequest request;
        request.reader = &reader->File();
        request.offset = 0;
        request.size = static_cast<uint32_t>(plain.size());
        request.SetBufferDestination(buffer, static_cast<uint32_t>(plain.size()));
        if (GetCpuCopyFlag()) {
            // The CPU route needs to know how much staging the buffer takes.
            EXPECT_EQ(reader->ReadRequest(&request), kStorageEmptyFile);
        }
        request.uncompressedSize = static_cast<uint32_t>(plain.size());
        EXPECT_EQ(request.destination.buffer.resource == nullptr, GetCpuCopyFlag());
        ASSERT_EQ(reader->ReadRequest(&request), kResultOk);
        EXPECT_EQ(std::vector<uint8_t>(buffer->Bytes(), buffer->Bytes() + plain.size()), plain);
        EXPECT_EQ(request.staging, nullptr) << "the staging block is freed after the copy";
        EXPECT_EQ(reader->Position(), plain.size());

        host::gpu::Resource* second = MakeBuffer(plain.size());
        StorageReadRequest compressed;
        compressed.reader = &reader->File();
        compressed.offset = plain.size();
        compressed.size = static_cast<uint32_t>(packed.size());
        compressed.uncompressedSize = static_cast<uint32_t>(plain.size());
        compressed.compression = 1;
        compressed.SetBufferDestination(second, static_cast<uint32_t>(plain.size()));
        ASSERT_EQ(reader->ReadRequest(&compressed), kResultOk);
        EXPECT_EQ(std::vector<uint8_t>(second->Bytes(), second->Bytes() + plain.size()), plain);

        // Mip 1 of a 128 x 128 texture is 64 x 64: rows of 256 bytes at a 256-byte pitch.
        host::gpu::Resource* texture = MakeTexture(128, 128, 2);
        StorageReadRequest region;
        region.reader = &reader->File();
        region.size = static_cast<uint32_t>(plain.size());
        region.uncompressedSize = static_cast<uint32_t>(plain.size());
        region.SetTextureRegionDestination(texture, 1);
        EXPECT_EQ(region.destination.region.box.right, 64u);
        EXPECT_EQ(region.destination.region.box.bottom, 64u);
        // Two batches through SubmitStorageReads: a request without a reader is reported and the
        // other still read.
        StorageReadRequest batch[2];
        batch[0] = region;
        batch[1].size = 10;
        const Result batchResult = SubmitStorageReads(batch, 2);
        // Through the queues the refusal is remembered and returned; plain reads only report it.
        EXPECT_EQ(Failed(batchResult), !mode.noQueues);
        const auto& layout = texture->Layout(1);
        for (uint32_t row = 0; row < 64; row += 21)
            EXPECT_TRUE(std::equal(plain.begin() + row * 256, plain.begin() + row * 256 + 256,
                                   texture->Bytes() + layout.offset + uint64_t{row} * layout.rowPitch))
                << "row " << row;
        ReleaseAll();
        StorageSystem::Destroy();
        m_storage = nullptr;
    }
}

TEST_F(StorageQueueReadTest, TextureRegionBoxesFollowTheMip)
{
    StartStorage();
    struct Case {
        uint32_t width, height, mip, right, bottom;
    } cases[] = {{1000, 600, 3, 125, 75}, {1, 1, 5, 1, 1}, {7, 3, 2, 1, 1}};
    for (const Case& c : cases) {
        host::gpu::Resource* texture = MakeTexture(c.width, c.height);
        StorageReadRequest request;
        request.SetTextureRegionDestination(texture, c.mip);
        EXPECT_EQ(request.destinationKind, kReadToTextureRegion);
        EXPECT_EQ(request.destination.region.subresource, c.mip);
        EXPECT_EQ(request.destination.region.box.right, c.right) << c.width << "x" << c.height << " mip " << c.mip;
        EXPECT_EQ(request.destination.region.box.bottom, c.bottom);
        EXPECT_EQ(request.destination.region.box.back, 1u);
    }
}

TEST_F(StorageQueueReadTest, LargeCompressedRequestsTakeTheCpuRouteOnce)
{
    StartStorage();
    m_manager->SetStagingBufferSize(0x10000);
    const auto plain = Bytes(200000, 22);
    std::vector<uint8_t> packed(host::GDeflateCompressBound(plain.size()));
    size_t packedSize = packed.size();
    ASSERT_TRUE(host::GDeflateCompress(packed.data(), &packedSize, plain.data(), plain.size()));
    packed.resize(packedSize);
    WriteBytes(Content("big.bin"), packed);
    FileReader* reader = OpenReader("big.bin");
    host::gpu::Resource* buffer = MakeBuffer(plain.size());
    StorageReadRequest request;
    request.reader = &reader->File();
    request.size = static_cast<uint32_t>(packed.size());
    request.uncompressedSize = static_cast<uint32_t>(plain.size());
    request.compression = 1;
    request.SetBufferDestination(buffer, static_cast<uint32_t>(plain.size()));
    host::dstorage::Request built;
    EXPECT_EQ(StorageReadRequest::BuildFileRequest(&built, &request, reader->File().QueueFile(), 0), 1);
    EXPECT_EQ(std::vector<uint8_t>(buffer->Bytes(), buffer->Bytes() + plain.size()), plain);
    EXPECT_EQ(request.staging, nullptr);

    // The same into memory decodes straight into the destination.
    std::vector<uint8_t> memory(plain.size());
    StorageReadRequest toMemory;
    toMemory.reader = &reader->File();
    toMemory.size = static_cast<uint32_t>(packed.size());
    toMemory.compression = 1;
    toMemory.SetMemoryDestination(memory.data(), static_cast<uint32_t>(memory.size()));
    EXPECT_EQ(StorageReadRequest::BuildFileRequest(&built, &toMemory, reader->File().QueueFile(), 0), 1);
    EXPECT_EQ(memory, plain);

    // Uncompressed into a buffer is split by the manager rather than taken by the CPU.
    StorageReadRequest split;
    split.reader = &reader->File();
    split.size = static_cast<uint32_t>(packed.size());
    split.SetMemoryDestination(memory.data(), static_cast<uint32_t>(packed.size()));
    EXPECT_EQ(StorageReadRequest::BuildFileRequest(&built, &split, reader->File().QueueFile(), 0), 0);
    ASSERT_EQ(m_manager->EnqueueAndWait(built, 0), kResultOk);
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), memory.begin()));
}

TEST_F(StorageQueueReadTest, AnUnknownFormatIsRefusedAndWritesNothing)
{
    StartStorage();
    const auto bytes = Bytes(1000, 23);
    WriteBytes(Content("odd.bin"), bytes);
    FileReader* reader = OpenReader("odd.bin");
    std::vector<uint8_t> into(4000, 0xEE);
    StorageReadRequest request;
    request.reader = &reader->File();
    request.size = 1000;
    request.compression = 200;
    request.SetMemoryDestination(into.data(), 4000);
    EXPECT_TRUE(Failed(reader->SubmitRequest(&request)));
    EXPECT_EQ(into, std::vector<uint8_t>(4000, 0xEE));
    EXPECT_GE(m_manager->Decompression().AnsweredCount(), 1u) << "the service answered it";
}

}  // namespace
}  // namespace storage_test

#include "data/storage/StorageFile.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "data/storage/tests/TestPack.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace storage_test {
namespace {

class StoragePackTest : public StorageFixture {
protected:
    void SetUp() override
    {
        MakeStorage(true);
        StopClock();
        TestTime::now = 1000;
        ASSERT_EQ(StartClockWithSource(std::make_unique<TestTime>()), kResultOk);
    }
    void TearDown() override
    {
        StorageFixture::TearDown();
        StopClock();
    }


    std::vector<uint8_t> ReadMember(const std::string& relative, uint64_t offset = 0, uint64_t count = ~0ull)
    {
        StorageFile file;
        if (!m_storage->AttachPackedFile(Content(relative).c_str(), &file)) return {};
        EXPECT_EQ(file.Pack()->OpenMember(&file), kResultOk);
        std::vector<uint8_t> out(std::min<uint64_t>(count, file.Size() - std::min(offset, file.Size())));
        EXPECT_EQ(file.Read(out.data(), out.size(), offset, true), kResultOk);
        return out;
    }

};

TEST_F(StoragePackTest, LookupsPreferTheLaterPackAndHonourPrefixesAndListedOnlyEntries)
{
    TestPackBuilder base("chara");
    base.Stored("c0001/body.mdl", Bytes(100, 1));
    base.Stored("c0001/face.mdl", Bytes(50, 2));
    base.ListedOnly("c0001/hidden.mdl");
    Mount(base, "0000.pac");
    TestPackBuilder patch("chara");
    patch.Stored("c0001/body.mdl", Bytes(120, 3));
    Mount(patch, "0000.diff.pac");
    TestPackBuilder root("");
    root.Stored("system/root.dtbl", Bytes(30, 4));
    Mount(root, "0001.pac");

    EXPECT_EQ(ReadMember("chara/c0001/body.mdl"), Bytes(120, 3));  // the later registration wins
    EXPECT_EQ(ReadMember("chara/c0001/face.mdl"), Bytes(50, 2));   // only in the base
    EXPECT_EQ(ReadMember("system/root.dtbl"), Bytes(30, 4));       // empty prefix: relative names
    StoragePack* pack = nullptr;
    EXPECT_EQ(m_storage->FindInPacks(Content("chara/c0001/hidden.mdl").c_str(), &pack), nullptr);
    for (const char* miss : {"chara", "chara/", "char", "charax/c0001/body.mdl", "chara/c0001/body.md", ""})
        EXPECT_EQ(m_storage->FindInPacks(Content(miss).c_str(), &pack), nullptr) << miss;
    EXPECT_EQ(m_packs[1]->RegistrationNumber(), 1u);

    // Removing the patch brings the base's member back.
    EXPECT_TRUE(m_storage->RemovePack(m_packs[1].get()));
    EXPECT_EQ(ReadMember("chara/c0001/body.mdl"), Bytes(100, 1));
    EXPECT_EQ(m_storage->RegisteredPackCount(), 2u);
}

TEST_F(StoragePackTest, ScrambledPrefixAndNamesAreRestored)
{
    TestPackBuilder builder("sound/voice");
    builder.Scramble();
    builder.Stream("v0001.en.sab", Bytes(3000, 5));
    StoragePack* pack = Mount(builder, "0002.pac");
    EXPECT_STREQ(pack->Prefix(), "sound/voice");
    EXPECT_EQ(ReadMember("sound/voice/v0001.en.sab"), Bytes(3000, 5));
}

TEST_F(StoragePackTest, MalformedIndexesAreRefused)
{
    TestPackBuilder builder("p");
    builder.Blocks("blocked.bin", Bytes(70000, 6));
    builder.Chunk("in-chunk.bin", Bytes(1000, 7), 0);
    builder.Stored("plain.bin", Bytes(10, 8));
    const auto good = builder.Build();
    uint32_t headerSize = 0;
    std::memcpy(&headerSize, good.data() + kPackOffHeaderSize, 4);
    auto entry = [](std::vector<uint8_t>& h, int i) { return reinterpret_cast<PackEntry*>(h.data() + kPackHeaderFixedSize) + i; };
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    static decltype(entry)* e = &entry;
    const Case cases[] = {
        {"magic", [](std::vector<uint8_t>& h) { h[0] = 'X'; }},
        {"header size below the fixed part", [](std::vector<uint8_t>& h) { PackWrite32(h.data() + 4, 1000); }},
        {"entry count beyond the header", [](std::vector<uint8_t>& h) { PackWrite32(h.data() + 8, 100000); }},
        {"name offset beyond the header", [](std::vector<uint8_t>& h) { (*e)(h, 2)->nameOffset = 1u << 30; }},
        {"name not terminated", [](std::vector<uint8_t>& h) { std::memset(h.data() + (*e)(h, 2)->nameOffset, 'x', h.size() - (*e)(h, 2)->nameOffset); }},
        {"block table beyond the header", [](std::vector<uint8_t>& h) { (*e)(h, 0)->tableOffset = h.size() - 4; }},
        {"block count disagrees with the size", [](std::vector<uint8_t>& h) { PackWrite32(h.data() + (*e)(h, 0)->tableOffset, 7); }},
        {"block shift too large", [](std::vector<uint8_t>& h) { h[(*e)(h, 0)->tableOffset + 7] = 60; }},
        {"chunk reference outside the table", [](std::vector<uint8_t>& h) { (*e)(h, 1)->tableOffset += kPackChunkEntrySize; }},
        {"member beyond its chunk", [](std::vector<uint8_t>& h) { (*e)(h, 1)->fileSize = 5000; }},
        {"chunk table beyond the header", [](std::vector<uint8_t>& h) { PackWrite64(h.data() + kPackOffChunkTable, h.size()); }},
        {"unknown compression", [](std::vector<uint8_t>& h) { (*e)(h, 2)->compression = 9; }},
        {"prefix not terminated", [](std::vector<uint8_t>& h) { std::memset(h.data() + kPackOffPrefix, 'x', kPackPrefixSize); }},
        {"chunk numbered out of order", [](std::vector<uint8_t>& h) {
             PackWrite32(h.data() + PackRead64(h.data() + kPackOffChunkTable) + kChunkOffIndex, 5); }},
        {"block table inside the fixed part", [](std::vector<uint8_t>& h) { (*e)(h, 0)->tableOffset = 16; }},
        {"block offsets going backwards", [](std::vector<uint8_t>& h) {
             PackWrite32(h.data() + (*e)(h, 0)->tableOffset + 12, 0); PackWrite32(h.data() + (*e)(h, 0)->tableOffset + 8, 100); }},
        {"compressed member of no compressed kind", [](std::vector<uint8_t>& h) {
             (*e)(h, 2)->compression = kPackCompressionGDeflate; (*e)(h, 2)->storageKind = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> header(good.begin(), good.begin() + headerSize);
        c.damage(header);
        StoragePack pack;
        EXPECT_EQ(pack.Attach("x.pac", header.data()), kStorageBadArgument);
        EXPECT_FALSE(pack.IsAttached());
    }
    std::vector<uint8_t> header(good.begin(), good.begin() + headerSize);
    StoragePack pack;
    ASSERT_EQ(pack.Attach("x.pac", header.data()), kResultOk);
    EXPECT_EQ(pack.Attach("x.pac", header.data()), kStorageBadArgument);  // already attached
    EXPECT_EQ(pack.ReleaseNameIndex(), kStorageNoNameIndex);
}

TEST_F(StoragePackTest, EveryStorageKindReadsWholeAndInParts)
{
    TestPackBuilder builder("m");
    const auto stream = Bytes(100000, 9);
    const auto blocked = Bytes(3 * 65536 + 500, 10);
    const auto aligned = Bytes(2 * 131072 + 7, 11);
    const auto a = Bytes(4000, 12), b = Bytes(6000, 13);
    builder.Stored("stored.bin", Bytes(5000, 14));
    builder.Stream("stream.bin", stream);
    builder.Blocks("blocked.bin", blocked);
    builder.Blocks("aligned.bin", aligned, 1, true);
    builder.Chunk("a.bin", a, 0);
    builder.Chunk("b.bin", b, 0);
    Mount(builder, "0003.pac");

    EXPECT_EQ(ReadMember("m/stored.bin"), Bytes(5000, 14));
    EXPECT_EQ(ReadMember("m/stream.bin"), stream);
    EXPECT_EQ(ReadMember("m/blocked.bin"), blocked);
    EXPECT_EQ(ReadMember("m/aligned.bin"), aligned);
    EXPECT_EQ(ReadMember("m/a.bin"), a);
    EXPECT_EQ(ReadMember("m/b.bin"), b);

    struct Part {
        const char* name;
        const std::vector<uint8_t>* bytes;
        uint64_t offset, count;
    };
    const Part parts[] = {
        {"m/stream.bin", &stream, 99990, 100},  // cut at the end
        {"m/blocked.bin", &blocked, 70000, 10000},
        {"m/blocked.bin", &blocked, 65000, 70000},  // spans three blocks
        {"m/blocked.bin", &blocked, 3 * 65536 + 499, 1},
        {"m/aligned.bin", &aligned, 131000, 1000},
        {"m/b.bin", &b, 5990, 100},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(testing::Message() << p.name << " @" << p.offset);
        const auto got = ReadMember(p.name, p.offset, p.count);
        const uint64_t n = std::min<uint64_t>(p.count, p.bytes->size() - p.offset);
        EXPECT_EQ(got, std::vector<uint8_t>(p.bytes->begin() + p.offset, p.bytes->begin() + p.offset + n));
    }
}

TEST_F(StoragePackTest, PartialBlockReadTouchesOnlyItsBlock)
{
    TestPackBuilder builder("m");
    const auto blocked = Bytes(3 * 65536, 15);
    builder.Blocks("blocked.bin", blocked);
    const std::string path = Content("0004.pac");
    auto pack = builder.Build();
    // Spoil block 0's stored bytes: a read of 70000..80000 must not need them.
    const auto* e = reinterpret_cast<const PackEntry*>(pack.data() + kPackHeaderFixedSize);
    for (int i = 0; i < 40; ++i) pack[e->dataOffset + 20 + i] ^= 0x5A;
    WriteBytes(path, pack);
    uint32_t headerSize = 0;
    std::memcpy(&headerSize, pack.data() + 4, 4);
    std::vector<uint8_t> header(pack.begin(), pack.begin() + headerSize);
    StoragePack p;
    ASSERT_EQ(p.Attach(path.c_str(), header.data()), kResultOk);
    ASSERT_EQ(m_storage->AddPack(p.Prefix(), &p), kResultOk);
    EXPECT_EQ(ReadMember("m/blocked.bin", 70000, 10000),
              std::vector<uint8_t>(blocked.begin() + 70000, blocked.begin() + 80000));
    StorageFile file;
    ASSERT_TRUE(m_storage->AttachPackedFile(Content("m/blocked.bin").c_str(), &file));
    ASSERT_EQ(p.OpenMember(&file), kResultOk);
    std::vector<uint8_t> out(100);
    EXPECT_EQ(file.Read(out.data(), out.size(), 0, true), kStorageBadArgument);  // block 0 is damaged
    m_storage->RemovePack(&p);
}

TEST_F(StoragePackTest, ReadRefusalsAndTruncatedPacks)
{
    TestPackBuilder builder("r");
    builder.Stored("s.bin", Bytes(1000, 16));
    builder.Stream("z.bin", Bytes(50000, 17));
    const std::string path = Content("0005.pac");
    auto pack = builder.Build();
    uint32_t headerSize = 0;
    std::memcpy(&headerSize, pack.data() + 4, 4);
    pack.resize(pack.size() - 100);  // the last member's data is cut short
    WriteBytes(path, pack);
    std::vector<uint8_t> header(pack.begin(), pack.begin() + headerSize);
    StoragePack p;
    ASSERT_EQ(p.Attach(path.c_str(), header.data()), kResultOk);
    ASSERT_EQ(m_storage->AddPack(p.Prefix(), &p), kResultOk);

    StorageFile file;
    ASSERT_TRUE(m_storage->AttachPackedFile(Content("r/s.bin").c_str(), &file));
    std::vector<uint8_t> out(2000);
    EXPECT_EQ(file.Read(out.data(), 10, 0, true), kStorageNotOpen);
    ASSERT_EQ(p.OpenMember(&file), kResultOk);
    EXPECT_EQ(file.Read(out.data(), 10, 1000, true), kResultOk);  // at the end: nothing, success
    EXPECT_EQ(file.Read(out.data(), 10, 1001, true), kStorageOffsetBeyondEnd);
    EXPECT_EQ(p.ReadMember(&file, out.data(), 1001, 10, file.Entry()), kStorageOffsetBeyondEnd);
    EXPECT_EQ(p.ReadMember(&file, out.data(), 990, 100, file.Entry()), kResultOk);  // cut at the end
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 10, Bytes(1000, 16).begin() + 990));

    StorageFile cut;
    ASSERT_TRUE(m_storage->AttachPackedFile(Content("r/z.bin").c_str(), &cut));
    ASSERT_EQ(p.OpenMember(&cut), kResultOk);
    std::vector<uint8_t> big(50000);
    EXPECT_TRUE(Failed(cut.Read(big.data(), big.size(), 0, true)));
    m_storage->RemovePack(&p);
}

TEST_F(StoragePackTest, OverlappedReadsCompleteThroughPoll)
{
    TestPackBuilder builder("o");
    builder.Stored("s.bin", Bytes(40000, 18));
    builder.Stream("z.bin", Bytes(90000, 19));
    Mount(builder, "0006.pac");
    for (const char* name : {"o/s.bin", "o/z.bin"}) {
        StorageFile file;
        ASSERT_TRUE(m_storage->AttachPackedFile(Content(name).c_str(), &file));
        ASSERT_EQ(file.OpenOverlapped(m_packs[0]->FileName().c_str()), kResultOk);
        std::vector<uint8_t> out(file.Size());
        ASSERT_EQ(file.Read(out.data(), out.size(), 0, false), kResultOk);
        Result result = -1;
        // Bounded by time, not by polls: on a loaded machine a yield can return at once many
        // times over while the read still waits for a core.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!file.Poll(&result)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << name << " never completed";
            std::this_thread::yield();
        }
        EXPECT_EQ(result, kResultOk);
        EXPECT_EQ(out, std::string(name) == "o/s.bin" ? Bytes(40000, 18) : Bytes(90000, 19));
    }
}

TEST_F(StoragePackTest, ChunksLoadOnceAndAreTrimmedWhenIdle)
{
    TestPackBuilder builder("c");
    for (int i = 0; i < 8; ++i) builder.Chunk("f" + std::to_string(i), Bytes(3000 + i, 20 + i), i / 4);
    StoragePack* pack = Mount(builder, "0007.pac");
    EXPECT_EQ(pack->ChunkCount(), 2u);

    // Readers on several threads at once: every copy is right and each chunk is cached once.
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const int i = (t + round) % 8;
                StorageFile file;
                if (!m_storage->AttachPackedFile(Content("c/f" + std::to_string(i)).c_str(), &file)) ++wrong;
                pack->OpenMember(&file);
                std::vector<uint8_t> out(file.Size());
                if (file.Read(out.data(), out.size(), 0, true) != kResultOk || out != Bytes(3000 + i, 20 + i)) ++wrong;
            }
        });
    }
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(pack->CachedChunkCount(), 2u);
    m_storage->UpdateStatistics();
    EXPECT_EQ(m_storage->GetStatistics().cachedChunkCount, 2u);
    EXPECT_EQ(m_storage->GetStatistics().cachedChunkBytes, pack->TotalChunkBytes());

    // Idle for less than a second: nothing goes.
    TestTime::now += kClockUnitsPerSecond / 2;
    EXPECT_FALSE(pack->TrimChunks(1.0f, false));
    // A chunk in use is never evicted, even with low memory.
    uint8_t* data = nullptr;
    EXPECT_FALSE(pack->AcquireChunk(0, &data));
    TestTime::now += 2 * kClockUnitsPerSecond;
    EXPECT_TRUE(pack->TrimChunks(1.0f, false));  // chunk 1, the idle one
    EXPECT_EQ(pack->CachedChunkCount(), 1u);
    EXPECT_FALSE(pack->TrimChunks(0.0f, true));
    EXPECT_EQ(pack->ChunkStateOf(0), kChunkInUse);
    pack->ReleaseChunkUse(0);
    EXPECT_TRUE(pack->TrimChunks(0.0f, true));
    EXPECT_EQ(pack->CachedChunkCount(), 0u);
    EXPECT_EQ(pack->CachedBytes(), 0u);
    // And they load again on demand.
    EXPECT_EQ(ReadMember("c/f5"), Bytes(3005, 25));
}

TEST_F(StoragePackTest, ReadersRacingTheTrimAlwaysCopyWholeChunks)
{
    TestPackBuilder builder("r");
    for (int i = 0; i < 4; ++i) builder.Chunk("f" + std::to_string(i), Bytes(5000 + i, 60 + i), i / 2);
    StoragePack* pack = Mount(builder, "0009.pac");

    // Chunks are loaded, published, evicted and loaded again while other readers wait on them:
    // a reader must never copy from a chunk whose bytes are not there yet or already gone.
    std::atomic<bool> stop{false};
    std::thread trimmer([&] {
        while (!stop.load()) {
            pack->TrimChunks(0.0f, true);
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&, t] {
            for (int round = 0; round < 60; ++round) {
                const int i = (t + round) % 4;
                StorageFile file;
                if (!m_storage->AttachPackedFile(Content("r/f" + std::to_string(i)).c_str(), &file) ||
                    pack->OpenMember(&file) != kResultOk) {
                    ++wrong;
                    continue;
                }
                std::vector<uint8_t> out(file.Size());
                if (file.Read(out.data(), out.size(), 0, true) != kResultOk || out != Bytes(5000 + i, 60 + i)) ++wrong;
            }
        });
    }
    for (auto& r : readers) r.join();
    stop.store(true);
    trimmer.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(pack->TrimChunks(0.0f, true) || pack->CachedChunkCount() == 0);
    EXPECT_EQ(pack->CachedChunkCount(), 0u);
}

TEST_F(StoragePackTest, MemberReadsShareOnePackHandle)
{
    TestPackBuilder builder("h");
    builder.Stored("a.bin", Bytes(300, 70));
    builder.Stored("b.bin", Bytes(200, 71));
    StoragePack* pack = Mount(builder, "0010.pac");

    StorageFile a;
    StorageFile b;
    ASSERT_TRUE(m_storage->AttachPackedFile(Content("h/a.bin").c_str(), &a));
    ASSERT_TRUE(m_storage->AttachPackedFile(Content("h/b.bin").c_str(), &b));
    ASSERT_EQ(pack->OpenMember(&a), kResultOk);
    ASSERT_EQ(pack->OpenMember(&b), kResultOk);
    EXPECT_EQ(a.Handle(), b.Handle());
    EXPECT_EQ(a.Handle(), pack->SharedHandle());
    // Closing one member leaves the pack's handle open for the other.
    EXPECT_EQ(a.Close(), kResultOk);
    std::vector<uint8_t> out(b.Size());
    EXPECT_EQ(b.Read(out.data(), out.size(), 0, true), kResultOk);
    EXPECT_EQ(out, Bytes(200, 71));
    EXPECT_EQ(ReadMember("h/a.bin"), Bytes(300, 70));
    // A pack whose file has gone answers the open failure instead of a handle.
    StoragePack orphan;
    std::vector<uint8_t> header(*m_headers.back());
    ASSERT_EQ(orphan.Attach(Content("gone.pac").c_str(), header.data()), kResultOk);
    StorageFile c;
    c.SetPackMember(&orphan, orphan.EntryAt(0), 300, 0);
    EXPECT_TRUE(Failed(orphan.OpenMember(&c)));
    EXPECT_FALSE(c.IsOpen());
}

TEST_F(StoragePackTest, IdleTrimTakesOneChunkPerPassUnlessMemoryIsLow)
{
    TestPackBuilder builder("t");
    for (int i = 0; i < 3; ++i) builder.Chunk("f" + std::to_string(i), Bytes(2000, 40 + i), i);
    StoragePack* pack = Mount(builder, "0008.pac");
    for (int i = 0; i < 3; ++i) ReadMember("t/f" + std::to_string(i));
    EXPECT_EQ(pack->CachedChunkCount(), 3u);
    TestTime::now += 2 * kClockUnitsPerSecond;
    EXPECT_TRUE(pack->TrimChunks(1.0f, false));
    EXPECT_EQ(pack->CachedChunkCount(), 2u);
    EXPECT_TRUE(pack->TrimChunks(0.0f, true));
    EXPECT_EQ(pack->CachedChunkCount(), 0u);
}

// The interleaving the storage thread can produce at any time, made deterministic: the trim runs
// (with low memory, long after the chunk's last use) and another reader reads and lets go of the
// same chunk, all between a reader's lookup of its chunk and its copy from it.
TEST_F(StoragePackTest, TheTrimBetweenAReadersLookupAndCopyLeavesTheChunkItHolds)
{
    TestPackBuilder builder("t");
    for (int i = 0; i < 4; ++i) builder.Chunk("f" + std::to_string(i), Bytes(2000 + i, 60 + i), i / 2);
    StoragePack* pack = Mount(builder, "0010.pac");
    ASSERT_EQ(pack->ChunkCount(), 2u);
    EXPECT_EQ(ReadMember("t/f2"), Bytes(2002, 62));  // chunk 1 cached and idle

    struct Interleaving {
        std::function<std::vector<uint8_t>()> readOther;
        int calls = 0;
        bool otherChunkEvicted = false;
        std::vector<uint32_t> statesAfterTrim;
        std::vector<uint8_t> otherRead;
    } at{[this] { return ReadMember("t/f1"); }};
    StoragePack::SetChunkCopyHook(
        [](StoragePack* p, uint32_t chunk, void* context) {
            auto* at = static_cast<Interleaving*>(context);
            if (at->calls++ != 0) return;  // the nested reader below passes here too
            TestTime::now += 10 * kClockUnitsPerSecond;
            if (p->TrimChunks(0.0f, true)) at->otherChunkEvicted = true;
            at->statesAfterTrim.push_back(p->ChunkStateOf(chunk));
            at->otherRead = at->readOther();  // same chunk: uses it and lets go
            TestTime::now += 10 * kClockUnitsPerSecond;
            p->TrimChunks(0.0f, true);
            at->statesAfterTrim.push_back(p->ChunkStateOf(chunk));
        },
        &at);
    // Through a storage file (plan, then copy) and through the pack's own member read.
    const std::vector<uint8_t> first = ReadMember("t/f0");
    at.calls = 0;
    std::vector<uint8_t> second(2000);
    StoragePack* found = nullptr;
    const PackEntry* entry = m_storage->FindInPacks(Content("t/f0").c_str(), &found);
    ASSERT_EQ(found, pack);
    const Result r = pack->ReadFile(second.data(), second.size(), 0, entry);
    StoragePack::SetChunkCopyHook(nullptr, nullptr);

    EXPECT_EQ(first, Bytes(2000, 60));
    EXPECT_EQ(r, kResultOk);
    EXPECT_EQ(second, Bytes(2000, 60));
    EXPECT_TRUE(at.otherChunkEvicted) << "the idle chunk 1 went";
    EXPECT_EQ(at.otherRead, Bytes(2001, 61));
    EXPECT_EQ(at.statesAfterTrim, (std::vector<uint32_t>{kChunkInUse, kChunkInUse, kChunkInUse, kChunkInUse}));
    // Let go of, the chunk is the trim's like any other.
    TestTime::now += 10 * kClockUnitsPerSecond;
    EXPECT_TRUE(pack->TrimChunks(0.0f, true));
    EXPECT_EQ(pack->CachedChunkCount(), 0u);
}

// A reader that finds a chunk still being loaded by another gets no bytes to copy from: they are
// not there yet, and a failed load frees them.
TEST_F(StoragePackTest, AReaderFindingAChunkBeingLoadedGetsNoBytes)
{
    TestPackBuilder builder("l");
    builder.Chunk("f", Bytes(3000, 70), 0);
    StoragePack* pack = Mount(builder, "0011.pac");
    uint8_t* loading = nullptr;
    uint8_t* waiting = reinterpret_cast<uint8_t*>(1);
    ASSERT_TRUE(pack->AcquireChunk(0, &loading));
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(pack->AcquireChunk(0, &waiting));
    EXPECT_EQ(waiting, nullptr);
    EXPECT_EQ(pack->ChunkStateOf(0), kChunkClaimed);
    pack->AbandonChunk(0);  // the load failed
    pack->ReleaseChunkUse(0);
    pack->ReleaseChunkUse(0);
    EXPECT_EQ(pack->ChunkStateOf(0), kChunkEmpty);
    EXPECT_EQ(ReadMember("l/f"), Bytes(3000, 70));  // the next reader loads it
}

TEST_F(StoragePackTest, AFailedChunkLoadLeavesTheChunkEmpty)
{
    TestPackBuilder builder("d");
    builder.Chunk("f", Bytes(5000, 50), 0);
    auto bytes = builder.Build();
    const auto* chunk = reinterpret_cast<const PackChunkEntry*>(bytes.data() + PackRead64(bytes.data() + kPackOffChunkTable));
    for (uint32_t i = 70; i < 90; ++i) bytes[chunk->fileOffset + i] ^= 0xA5;
    const std::string path = Content("0009.pac");
    WriteBytes(path, bytes);
    uint32_t headerSize = PackRead32(bytes.data() + 4);
    std::vector<uint8_t> header(bytes.begin(), bytes.begin() + headerSize);
    StoragePack p;
    ASSERT_EQ(p.Attach(path.c_str(), header.data()), kResultOk);
    ASSERT_EQ(m_storage->AddPack(p.Prefix(), &p), kResultOk);
    for (int attempt = 0; attempt < 2; ++attempt) {
        StorageFile file;
        ASSERT_TRUE(m_storage->AttachPackedFile(Content("d/f").c_str(), &file));
        ASSERT_EQ(p.OpenMember(&file), kResultOk);
        std::vector<uint8_t> out(5000);
        EXPECT_TRUE(Failed(file.Read(out.data(), out.size(), 0, true)));
        EXPECT_EQ(p.ChunkStateOf(0), kChunkEmpty);  // not left claimed: the next reader tries again
    }
    // The same through the pack's own member read.
    StoragePack* found = nullptr;
    const PackEntry* entry = m_storage->FindInPacks(Content("d/f").c_str(), &found);
    ASSERT_EQ(found, &p);
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<uint8_t> out(5000);
        EXPECT_TRUE(Failed(p.ReadFile(out.data(), out.size(), 0, entry)));
        EXPECT_EQ(p.ChunkStateOf(0), kChunkEmpty);
    }
    m_storage->RemovePack(&p);
}

}  // namespace
}  // namespace storage_test

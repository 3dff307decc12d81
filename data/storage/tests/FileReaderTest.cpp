#include "data/storage/FileReader.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "data/storage/tests/TestPack.h"
#include "platform/memory/MallocAllocator.h"

#include <gtest/gtest.h>

namespace storage_test {
namespace {

class FileReaderTest : public StorageFixture {
protected:
    void SetUp() override
    {
        StopClock();
        ASSERT_EQ(StartClockWithSource(std::make_unique<TestTime>()), kResultOk);
        MakeStorage(true);
    }
    void TearDown() override
    {
        StorageFixture::TearDown();
        StopClock();
    }
};

TEST_F(FileReaderTest, ReadsPackMembersAndLooseFilesAndWrites)
{
    TestPackBuilder builder("fx");
    builder.Stream("a.vfxb", Bytes(70000, 1));
    builder.Chunk("b.vfxb", Bytes(900, 2), 0);
    std::vector<uint8_t> header = builder.WriteFile(Content("0000.pac"));
    StoragePack pack;
    ASSERT_EQ(pack.Attach(Content("0000.pac").c_str(), header.data()), kResultOk);
    ASSERT_EQ(m_storage->AddPack("fx", &pack), kResultOk);

    for (const auto& [name, bytes] : {std::pair{"fx/a.vfxb", Bytes(70000, 1)}, std::pair{"fx/b.vfxb", Bytes(900, 2)}}) {
        FileReader* reader = nullptr;
        ASSERT_EQ(CreateFileReader(&reader), kResultOk);
        ASSERT_EQ(reader->Open(Content(name).c_str(), StorageOpenMode::Read), kResultOk);
        EXPECT_EQ(reader->GetSize(Content(name).c_str()), bytes.size());
        std::vector<uint8_t> part(100);
        ASSERT_EQ(reader->ReadInto(part.data(), part.size(), 50), kResultOk);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), bytes.begin() + 50));
        EXPECT_EQ(reader->ReadInto(part.data(), 10, bytes.size() + 1), kStorageOffsetBeyondEnd);
        EXPECT_EQ(reader->ReadInto(nullptr, 10, 0), kStorageBadArgument);
        EXPECT_EQ(reader->Close(), kResultOk);
        EXPECT_EQ(reader->ReadInto(part.data(), 10, 0), kStorageNotOpen);
        DestroyFileReader(reader);
    }

    const std::string loose = m_storage->GetFolderPath(StorageFolder::UserData) + "notes.txt";
    FileReader writer;
    ASSERT_EQ(writer.Open(loose.c_str(), StorageOpenMode::Write), kResultOk);
    ASSERT_EQ(writer.Write("hello ", 6), kResultOk);
    ASSERT_EQ(writer.Write("world", 5), kResultOk);
    EXPECT_EQ(writer.Write(nullptr, 5), kStorageBadArgument);
    writer.Close();
    EXPECT_EQ(writer.Write("x", 1), kStorageNotOpen);
    FileReader reader;
    ASSERT_EQ(reader.Open(loose.c_str(), StorageOpenMode::Read), kResultOk);
    EXPECT_EQ(reader.GetSize(loose.c_str()), 11u);
    MallocAllocator allocator;
    ASSERT_EQ(reader.ReadWhole(11, &allocator), kResultOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.Buffer()), 11), "hello world");
    reader.Close();
    EXPECT_EQ(allocator.GetOutstandingBytes(), 0u);

    // A record in the storage-queue access mode refuses writes.
    FileReader queued;
    queued.File().SetAccess(StorageAccess::DirectStorage);
    EXPECT_EQ(queued.Open(loose.c_str(), StorageOpenMode::Read), kStorageNoFactory);
    EXPECT_EQ(queued.File().WriteAt("x", 1, nullptr), kStorageBadAccessMode);
    m_storage->RemovePack(&pack);
}

TEST_F(FileReaderTest, LocateFileOnlyOpensWhenAsked)
{
    const std::string path = Content("loose.bin");
    WriteBytes(path, Bytes(123, 3));
    EXPECT_TRUE(LocateFile(path.c_str(), nullptr));
    EXPECT_FALSE(LocateFile(m_work.c_str(), nullptr));
    StorageFile quiet;
    EXPECT_TRUE(LocateFile(path.c_str(), &quiet));
    EXPECT_EQ(quiet.Size(), 123u);
    EXPECT_FALSE(quiet.IsOpen());
    StorageFile opened;
    opened.SetOpenOnLookup(true);
    EXPECT_TRUE(LocateFile(path.c_str(), &opened));
    EXPECT_TRUE(opened.IsOpen());
    EXPECT_EQ(opened.Size(), 123u);
    std::vector<uint8_t> out(123);
    EXPECT_EQ(ReadFileRange(path.c_str(), out.data(), 200, 0), kResultOk);  // cut at the end
    EXPECT_EQ(out, Bytes(123, 3));
    EXPECT_TRUE(Failed(ReadFileRange(Content("none").c_str(), out.data(), 1, 0)));
}

}  // namespace
}  // namespace storage_test

#pragma once
// Test fixtures of the storage tests: packs of every storage kind and compression built with
// the content tools' writer, a settable clock and a fresh storage system over temporary
// folders.
#include "data/path/PathHash.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "host/codec/GDeflate.h"
#include "host/file/File.h"
#include "host/file/tests/TempFolder.h"
#include "platform/core/Clock.h"
#include "tools/content/PackWriter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace storage_test {

inline std::vector<uint8_t> Bytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> v(size);
    uint32_t s = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        s = s * 1103515245u + 12345u;
        v[i] = static_cast<uint8_t>((i % 7 == 0) ? (s >> 16) : ('a' + (i / 3) % 26));
    }
    return v;
}

// Builds packs with the content tools' pack writer; chunk numbers start at 0 and rise in the
// order members are added.
class TestPackBuilder {
public:
    explicit TestPackBuilder(std::string prefix = {}) : m_writer(std::move(prefix)) {}
    void Scramble() { m_writer.SetScrambled(true); }

    void Stored(const std::string& name, std::vector<uint8_t> bytes) { m_writer.AddStored(name, std::move(bytes)); }
    void Stream(const std::string& name, std::vector<uint8_t> bytes) { m_writer.AddCompressed(name, std::move(bytes)); }
    void Blocks(const std::string& name, std::vector<uint8_t> bytes, uint8_t shift = 0, bool aligned = false)
    {
        m_writer.AddBlocks(name, std::move(bytes), shift, aligned);
    }
    void Chunk(const std::string& name, std::vector<uint8_t> bytes, int chunk)
    {
        if (m_chunk >= 0 && chunk != m_chunk) m_writer.EndChunk();
        m_chunk = chunk;
        m_writer.AddToChunk(name, std::move(bytes));
    }
    void ListedOnly(const std::string& name) { m_writer.AddListedOnly(name); }

    std::vector<uint8_t> Build() const { return m_writer.Build(); }

    // Writes the pack to `path` and answers its header block (as the pack resource reads it).
    std::vector<uint8_t> WriteFile(const std::string& path) const
    {
        const auto pack = Build();
        host::FileHandle f = host::OpenFile(path.c_str(), host::kAccessWrite, 0, host::FileCreation::CreateAlways, 0);
        EXPECT_NE(f, host::kInvalidFile);
        EXPECT_TRUE(host::WriteFileAt(f, pack.data(), pack.size(), 0, nullptr));
        host::CloseFile(f);
        uint32_t headerSize = 0;
        std::memcpy(&headerSize, pack.data() + kPackOffHeaderSize, 4);
        return std::vector<uint8_t>(pack.begin(), pack.begin() + headerSize);
    }

private:
    PackWriter m_writer;
    int m_chunk = -1;
};

// A clock whose time the test sets (clock units of 1/300000 s).
class TestTime final : public TimeSource {
public:
    static inline int64_t now = 0;
    int64_t ReadCounter() override { return now; }
    int64_t GetFrequency() override { return kClockUnitsPerSecond; }
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    host::FileHandle f = host::OpenFile(path.c_str(), host::kAccessWrite, 0, host::FileCreation::CreateAlways, 0);
    ASSERT_NE(f, host::kInvalidFile);
    ASSERT_TRUE(host::WriteFileAt(f, bytes.data(), bytes.size(), 0, nullptr));
    host::CloseFile(f);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    host::FileHandle f = host::OpenFile(path.c_str(), host::kAccessRead, host::kShareRead, host::FileCreation::OpenExisting, 0);
    if (f == host::kInvalidFile) return {};
    uint64_t size = 0;
    host::GetFileSizeOf(f, &size);
    std::vector<uint8_t> bytes(size);
    size_t n = 0;
    host::ReadFileAt(f, bytes.data(), size, 0, &n);
    host::CloseFile(f);
    return bytes;
}

// A storage system over a temporary tree: <tmp>/Work Dir/ (working folder, mixed case on
// purpose), <tmp>/Docs, <tmp>/Config, <tmp>/Share. Packed mode puts the content under
// "Work Dir/data/".
class StorageFixture : public ::testing::Test {
protected:
    void MakeStorage(bool packed, uint32_t layout = 3, StorageStartOptions options = {})
    {
        StorageSystem::Destroy();
        m_work = m_temp.Path("Work Dir");
        std::filesystem::create_directories(m_work + (packed ? "/data" : "/resources/release/master"));
        std::filesystem::create_directories(m_work + "/resources_win/release/master");
        options.workingFolder = m_work;
        options.executableFolder = m_temp.Path("Bin");
        options.documentsFolder = m_temp.Path("Docs");
        options.roamingAppDataFolder = m_temp.Path("Config");
        options.localAppDataFolder = m_temp.Path("Share");
        ASSERT_EQ(StorageSystem::Create(layout, packed, options), kResultOk);
        m_storage = StorageSystem::Get();
    }
    void TearDown() override { StorageSystem::Destroy(); }

    std::string Content(const std::string& relative) const
    {
        return m_storage->GetFolderPath(StorageFolder::ContentRoot) + relative;
    }

    // Writes the pack under the content root, attaches and registers it; the fixture keeps the
    // header block and the pack.
    StoragePack* Mount(const TestPackBuilder& builder, const std::string& file)
    {
        const std::string path = Content(file);
        m_headers.push_back(std::make_unique<std::vector<uint8_t>>(builder.WriteFile(path)));
        auto pack = std::make_unique<StoragePack>();
        EXPECT_EQ(pack->Attach(path.c_str(), m_headers.back()->data()), kResultOk);
        EXPECT_EQ(m_storage->AddPack(pack->Prefix(), pack.get()), kResultOk);
        m_packs.push_back(std::move(pack));
        return m_packs.back().get();
    }

    host::test::TempFolder m_temp;
    std::string m_work;
    StorageSystem* m_storage = nullptr;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_headers;
    std::vector<std::unique_ptr<StoragePack>> m_packs;
};

}  // namespace storage_test

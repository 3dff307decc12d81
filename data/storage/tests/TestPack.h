#pragma once
// Test fixtures of the storage tests: a small pack builder (every storage kind and
// compression), a temporary folder, a settable clock and a fresh storage system over
// temporary folders.
#include "data/path/PathHash.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StorageSystem.h"
#include "host/codec/GDeflate.h"
#include "host/file/File.h"
#include "host/file/tests/TempFolder.h"
#include "platform/core/Clock.h"

#include <cstring>
#include <gtest/gtest.h>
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

inline std::vector<uint8_t> GDeflate(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out(host::GDeflateCompressBound(size));
    size_t n = out.size();
    EXPECT_TRUE(host::GDeflateCompress(out.data(), &n, data, size));
    out.resize(n);
    return out;
}

// Builds a pack in memory: 1024-byte header, entries, tables, names, then data.
class TestPackBuilder {
public:
    explicit TestPackBuilder(std::string prefix = {}) : m_prefix(std::move(prefix)) {}
    void Scramble() { m_scrambled = true; }

    void Stored(const std::string& name, std::vector<uint8_t> bytes) { Add(name, std::move(bytes), 0, 1); }
    void Stream(const std::string& name, std::vector<uint8_t> bytes) { Add(name, std::move(bytes), 1, 1); }
    void Blocks(const std::string& name, std::vector<uint8_t> bytes, uint8_t shift = 0, bool aligned = false)
    {
        Add(name, std::move(bytes), aligned ? 2 : 1, 2);
        m_members.back().shift = shift;
    }
    // Members added with Chunk share chunk `chunk` (chunks are numbered from 0 in order).
    void Chunk(const std::string& name, std::vector<uint8_t> bytes, uint32_t chunk)
    {
        Add(name, std::move(bytes), 1, 3);
        m_members.back().chunk = chunk;
        if (m_chunks.size() <= chunk) m_chunks.resize(chunk + 1);
        m_members.back().chunkOffset = m_chunks[chunk].size();
        m_chunks[chunk].insert(m_chunks[chunk].end(), m_members.back().bytes.begin(), m_members.back().bytes.end());
    }
    void ListedOnly(const std::string& name)
    {
        Add(name, {}, 0, 1);
        m_members.back().listedOnly = true;
    }

    std::vector<uint8_t> Build() const
    {
        struct Layout {
            uint64_t table = 0, name = 0;
            std::vector<uint8_t> stored;
            std::vector<uint32_t> blockOffsets;
            uint32_t lastWord = 0;
        };
        std::vector<Layout> layout(m_members.size());
        uint64_t at = kPackHeaderFixedSize + kPackEntrySize * m_members.size();
        for (size_t i = 0; i < m_members.size(); ++i) {
            const Member& m = m_members[i];
            if (m.kind == 2) {
                const uint64_t block = kPackBaseBlockSize << m.shift;
                const uint32_t count = static_cast<uint32_t>((m.bytes.size() + block - 1) / block);
                layout[i].table = at;
                at += 8 + 4 * uint64_t(count);
                at = (at + 7) & ~uint64_t(7);
                for (uint32_t b = 0; b < count; ++b) {
                    if (m.compression == 2) while (layout[i].stored.size() % 16) layout[i].stored.push_back(0);
                    layout[i].blockOffsets.push_back(static_cast<uint32_t>(layout[i].stored.size()));
                    const size_t n = std::min<size_t>(block, m.bytes.size() - b * block);
                    const auto packed = GDeflate(m.bytes.data() + b * block, n);
                    layout[i].stored.insert(layout[i].stored.end(), packed.begin(), packed.end());
                }
                const uint64_t last = m.bytes.size() - (count - 1) * block;
                layout[i].lastWord = (last == block ? 0u : static_cast<uint32_t>(last)) | uint32_t(m.shift) << 24;
            } else if (m.kind == 1 && m.compression) {
                layout[i].stored = GDeflate(m.bytes.data(), m.bytes.size());
            } else if (m.kind == 1) {
                layout[i].stored = m.bytes;
            }
        }
        const uint64_t chunkTable = m_chunks.empty() ? 0 : at;
        at += kPackChunkEntrySize * m_chunks.size();
        const uint64_t namesAt = at;
        for (size_t i = 0; i < m_members.size(); ++i) {
            layout[i].name = at;
            at += m_members[i].name.size() + 1;
        }
        const uint64_t namesSize = at - namesAt;
        const uint64_t headerSize = (at + 15) & ~uint64_t(15);
        std::vector<uint8_t> pack(headerSize, 0);
        std::vector<std::vector<uint8_t>> chunkStored;
        for (const auto& c : m_chunks) chunkStored.push_back(GDeflate(c.data(), c.size()));

        uint8_t* h = pack.data();
        PackWrite32(h, kPackMagic);
        PackWrite32(h + kPackOffHeaderSize, static_cast<uint32_t>(headerSize));
        PackWrite32(h + kPackOffEntryCount, static_cast<uint32_t>(m_members.size()));
        h[kPackOffIndexKind] = kPackIndexWithTables;
        h[kPackOffFlags] = m_scrambled ? kPackFlagScrambled : 0;
        PackWrite16(h + kPackOffChunkCount, static_cast<uint16_t>(m_chunks.size()));
        std::memcpy(h + kPackOffPrefix, m_prefix.c_str(), m_prefix.size());
        PackWrite64(h + kPackOffChunkTable, chunkTable);
        PackWrite64(h + kPackOffScrambleOffset, m_scrambled ? namesAt : 0);
        PackWrite64(h + kPackOffScrambleSize, m_scrambled ? namesSize : 0);
        for (size_t i = 0; i < m_members.size(); ++i) std::memcpy(h + layout[i].name, m_members[i].name.c_str(), m_members[i].name.size() + 1);

        for (size_t c = 0; c < m_chunks.size(); ++c) {
            auto* e = reinterpret_cast<PackChunkEntry*>(pack.data() + chunkTable) + c;
            e->fileOffset = pack.size();
            e->storedSize = static_cast<uint32_t>(chunkStored[c].size());
            e->decompressedSize = static_cast<uint32_t>(m_chunks[c].size());
            e->index = static_cast<uint16_t>(c);
            pack.insert(pack.end(), chunkStored[c].begin(), chunkStored[c].end());
        }
        for (size_t i = 0; i < m_members.size(); ++i) {
            const Member& m = m_members[i];
            if (m.kind != 3) {
                while (pack.size() % 16) pack.push_back(0);
            }
            const uint64_t dataAt = pack.size();
            auto* e = reinterpret_cast<PackEntry*>(pack.data() + kPackHeaderFixedSize) + i;
            *e = PackEntry{};
            e->compression = m.compression;
            e->storageKind = m.kind;
            e->fileSize = m.bytes.size();
            e->nameOffset = layout[i].name;
            e->nameHash = HashName(m.name.c_str(), m.name.size());
            e->flags = m.listedOnly ? kPackEntryListedOnly : 0;
            if (m.kind == 3) {
                e->tableOffset = chunkTable + kPackChunkEntrySize * m.chunk;
                e->dataOffset = m.chunkOffset;
                e->storedSize = 0;
                continue;
            }
            e->dataOffset = dataAt;
            e->storedSize = static_cast<uint32_t>(layout[i].stored.size());
            if (m.kind == 2) {
                e->tableOffset = layout[i].table;
                PackWrite32(pack.data() + layout[i].table, static_cast<uint32_t>(layout[i].blockOffsets.size()));
                PackWrite32(pack.data() + layout[i].table + 4, layout[i].lastWord);
                for (size_t b = 0; b < layout[i].blockOffsets.size(); ++b)
                    PackWrite32(pack.data() + layout[i].table + 8 + 4 * b, layout[i].blockOffsets[b]);
            }
            pack.insert(pack.end(), layout[i].stored.begin(), layout[i].stored.end());
        }
        PackWrite64(pack.data() + kPackOffTotalSize, pack.size());
        if (m_scrambled) {
            UnscramblePackRegion(pack.data() + kPackOffPrefix, kPackPrefixSize);
            UnscramblePackRegion(pack.data() + namesAt, namesSize);
        }
        return pack;
    }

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
    struct Member {
        std::string name;
        std::vector<uint8_t> bytes;
        uint8_t compression = 0;
        uint8_t kind = 1;
        uint8_t shift = 0;
        bool listedOnly = false;
        uint32_t chunk = 0;
        uint64_t chunkOffset = 0;
    };
    void Add(const std::string& name, std::vector<uint8_t> bytes, uint8_t compression, uint8_t kind)
    {
        Member m;
        m.name = name;
        m.bytes = std::move(bytes);
        m.compression = compression;
        m.kind = kind;
        m_members.push_back(std::move(m));
    }
    std::string m_prefix;
    bool m_scrambled = false;
    std::vector<Member> m_members;
    std::vector<std::vector<uint8_t>> m_chunks;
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

    host::test::TempFolder m_temp;
    std::string m_work;
    StorageSystem* m_storage = nullptr;
};

}  // namespace storage_test

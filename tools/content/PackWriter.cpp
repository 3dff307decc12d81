#include "tools/content/PackWriter.h"

#include "data/path/PathHash.h"
#include "data/storage/PackFormat.h"
#include "host/codec/GDeflate.h"
#include "platform/core/RoundUp.h"
#include "tools/content/TableWriter.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<uint8_t> GDeflate(const uint8_t* bytes, size_t size)
{
    std::vector<uint8_t> out(host::GDeflateCompressBound(size));
    size_t outSize = out.size();
    if (!host::GDeflateCompress(out.data(), &outSize, bytes, size))
        return {};
    out.resize(outSize);
    return out;
}

} // namespace

void PackWriter::AddStored(const std::string& name, std::vector<uint8_t> bytes)
{
    m_members.push_back(Member{name, std::move(bytes)});
}

void PackWriter::AddCompressed(const std::string& name, std::vector<uint8_t> bytes)
{
    Member m{name, std::move(bytes)};
    m.compression = kPackCompressionGDeflate;
    m_members.push_back(std::move(m));
}

void PackWriter::AddBlocks(const std::string& name, std::vector<uint8_t> bytes, uint8_t blockShift, bool aligned)
{
    Member m{name, std::move(bytes)};
    m.compression = aligned ? kPackCompressionGDeflateAligned : kPackCompressionGDeflate;
    m.storageKind = kPackStorageBlocks;
    m.blockShift = blockShift;
    m_members.push_back(std::move(m));
}

void PackWriter::AddToChunk(const std::string& name, std::vector<uint8_t> bytes)
{
    if (!m_chunkOpen) {
        m_chunks.emplace_back();
        m_chunkOpen = true;
    }
    Member m{name, std::move(bytes)};
    m.compression = kPackCompressionGDeflate;
    m.storageKind = kPackStorageChunk;
    m.chunk = static_cast<int32_t>(m_chunks.size() - 1);
    m.chunkOffset = m_chunks.back().size();
    m_chunks.back().insert(m_chunks.back().end(), m.bytes.begin(), m.bytes.end());
    m_members.push_back(std::move(m));
}

void PackWriter::EndChunk()
{
    m_chunkOpen = false;
}

void PackWriter::AddListedOnly(const std::string& name)
{
    Member m{name, {}};
    m.listedOnly = true;
    m_members.push_back(std::move(m));
}

std::vector<uint8_t> PackWriter::Build() const
{
    const size_t count = m_members.size();
    // Stored forms of every member and block tables.
    std::vector<std::vector<uint8_t>> stored(count);
    std::vector<std::vector<uint8_t>> blockTables(count);
    bool withTables = false;
    for (size_t i = 0; i < count; ++i) {
        const Member& m = m_members[i];
        if (m.listedOnly || m.storageKind == kPackStorageChunk) {
            withTables = withTables || m.storageKind == kPackStorageChunk;
            continue;
        }
        if (m.storageKind == kPackStorageStream) {
            stored[i] = m.compression == 0 ? m.bytes : GDeflate(m.bytes.data(), m.bytes.size());
            continue;
        }
        withTables = true;
        const uint64_t blockSize = kPackBaseBlockSize << m.blockShift;
        const uint64_t blocks = std::max<uint64_t>(1, (m.bytes.size() + blockSize - 1) / blockSize);
        std::vector<uint8_t>& table = blockTables[i];
        table.resize(kPackBlockTableHeader + 4 * blocks);
        PackWrite32(table.data(), static_cast<uint32_t>(blocks));
        const uint64_t last = m.bytes.size() - (blocks - 1) * blockSize;
        PackWrite32(table.data() + 4, (last == blockSize ? 0u : static_cast<uint32_t>(last)) |
                                          (static_cast<uint32_t>(m.blockShift) << 24));
        for (uint64_t b = 0; b < blocks; ++b) {
            if (m.compression == kPackCompressionGDeflateAligned)
                stored[i].resize(RoundUp(stored[i].size(), 16), 0);
            PackWrite32(table.data() + kPackBlockTableHeader + 4 * b, static_cast<uint32_t>(stored[i].size()));
            const uint64_t at = b * blockSize;
            const uint64_t size = std::min<uint64_t>(blockSize, m.bytes.size() - at);
            std::vector<uint8_t> block = GDeflate(m.bytes.data() + at, size);
            stored[i].insert(stored[i].end(), block.begin(), block.end());
        }
    }
    std::vector<std::vector<uint8_t>> chunkStored;
    for (const auto& chunk : m_chunks)
        chunkStored.push_back(GDeflate(chunk.data(), chunk.size()));

    // Index layout.
    uint64_t at = kPackHeaderFixedSize + kPackEntrySize * count;
    std::vector<uint64_t> tableAt(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (blockTables[i].empty())
            continue;
        at = RoundUp(at, 8);
        tableAt[i] = at;
        at += blockTables[i].size();
    }
    at = RoundUp(at, 8);
    const uint64_t chunkTableAt = m_chunks.empty() ? 0 : at;
    at += kPackChunkEntrySize * m_chunks.size();
    const uint64_t namesAt = at;
    std::vector<uint64_t> nameAt(count);
    for (size_t i = 0; i < count; ++i) {
        nameAt[i] = at;
        at += m_members[i].name.size() + 1;
    }
    const uint64_t namesSize = at - namesAt;
    const uint64_t headerSize = RoundUp(at, 16);

    // Data layout.
    at = headerSize;
    std::vector<uint64_t> dataAt(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (stored[i].empty())
            continue;
        at = RoundUp(at, 16);
        dataAt[i] = at;
        at += stored[i].size();
    }
    std::vector<uint64_t> chunkAt(m_chunks.size());
    for (size_t c = 0; c < m_chunks.size(); ++c) {
        at = RoundUp(at, 16);
        chunkAt[c] = at;
        at += chunkStored[c].size();
    }
    const uint64_t total = at;

    std::vector<uint8_t> out(total, 0);
    uint8_t* p = out.data();
    PackWrite32(p + kPackOffMagic, kPackMagic);
    PackWrite32(p + kPackOffHeaderSize, static_cast<uint32_t>(headerSize));
    PackWrite32(p + kPackOffEntryCount, static_cast<uint32_t>(count));
    p[kPackOffIndexKind] = withTables ? kPackIndexWithTables : 0;
    p[kPackOffFlags] = m_scrambled ? kPackFlagScrambled : 0;
    PackWrite16(p + kPackOffChunkCount, static_cast<uint16_t>(m_chunks.size()));
    PackWrite64(p + kPackOffTotalSize, total);
    std::memcpy(p + kPackOffPrefix, m_prefix.data(), std::min<size_t>(m_prefix.size(), kPackPrefixSize - 1));
    PackWrite64(p + kPackOffChunkTable, chunkTableAt);
    if (m_scrambled) {
        PackWrite64(p + kPackOffScrambleOffset, namesAt);
        PackWrite64(p + kPackOffScrambleSize, namesSize);
    }

    for (size_t c = 0; c < m_chunks.size(); ++c) {
        uint8_t* e = p + chunkTableAt + kPackChunkEntrySize * c;
        PackWrite64(e + kChunkOffFileOffset, chunkAt[c]);
        PackWrite32(e + kChunkOffStoredSize, static_cast<uint32_t>(chunkStored[c].size()));
        PackWrite32(e + kChunkOffDecompressedSize, static_cast<uint32_t>(m_chunks[c].size()));
        PackWrite16(e + kChunkOffIndex, static_cast<uint16_t>(c));
        std::memcpy(p + chunkAt[c], chunkStored[c].data(), chunkStored[c].size());
    }
    for (size_t i = 0; i < count; ++i) {
        const Member& m = m_members[i];
        uint8_t* e = p + kPackHeaderFixedSize + kPackEntrySize * i;
        e[kEntryOffCompression] = m.listedOnly ? 0 : m.compression;
        e[kEntryOffStorageKind] = m.storageKind;
        PackWrite64(e + kEntryOffFileSize, m.bytes.size());
        PackWrite64(e + kEntryOffName, nameAt[i]);
        PackWrite32(e + kEntryOffNameHash, HashName(m.name.data(), m.name.size()));
        e[kEntryOffFlags] = m.listedOnly ? kPackEntryListedOnly : 0;
        if (m.storageKind == kPackStorageChunk) {
            PackWrite32(e + kEntryOffStoredSize, static_cast<uint32_t>(m.bytes.size()));
            PackWrite64(e + kEntryOffDataOffset, m.chunkOffset);
            PackWrite64(e + kEntryOffTable, chunkTableAt + kPackChunkEntrySize * static_cast<uint64_t>(m.chunk));
        } else if (!m.listedOnly) {
            PackWrite32(e + kEntryOffStoredSize, static_cast<uint32_t>(stored[i].size()));
            PackWrite64(e + kEntryOffDataOffset, dataAt[i]);
            if (!blockTables[i].empty()) {
                PackWrite64(e + kEntryOffTable, tableAt[i]);
                std::memcpy(p + tableAt[i], blockTables[i].data(), blockTables[i].size());
            }
            if (!stored[i].empty())
                std::memcpy(p + dataAt[i], stored[i].data(), stored[i].size());
        }
        std::memcpy(p + nameAt[i], m.name.c_str(), m.name.size() + 1);
    }
    if (m_scrambled) {
        UnscramblePackRegion(p + kPackOffPrefix, kPackPrefixSize);
        UnscramblePackRegion(p + namesAt, namesSize);
    }
    return out;
}

bool PackWriter::WriteFile(const std::string& path) const
{
    return WriteBytesToFile(path, Build());
}

#pragma once
// The "PACK" archive format, shared by the storage layer that reads packs and the content
// tools that write them. All numbers little-endian; offsets from the start of the file.
//
// Header (1024 bytes), then 56-byte entries, block tables, the chunk table and the names;
// "header size" covers all of them. Member data follows.
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t kPackMagic = 0x4B434150;  // "PACK"
constexpr size_t kPackHeaderFixedSize = 1024;
constexpr size_t kPackEntrySize = 56;
constexpr size_t kPackPrefixSize = 256;
constexpr size_t kPackChunkEntrySize = 24;
constexpr size_t kPackBlockTableHeader = 8;
constexpr uint64_t kPackBaseBlockSize = 0x10000;

// Header field offsets.
constexpr size_t kPackOffMagic = 0;
constexpr size_t kPackOffHeaderSize = 4;
constexpr size_t kPackOffEntryCount = 8;
constexpr size_t kPackOffIndexKind = 12;
constexpr size_t kPackOffFlags = 13;
constexpr size_t kPackOffChunkCount = 14;
constexpr size_t kPackOffTotalSize = 16;
constexpr size_t kPackOffPrefix = 24;
constexpr size_t kPackOffChunkTable = 280;
constexpr size_t kPackOffScrambleOffset = 288;
constexpr size_t kPackOffScrambleSize = 296;

constexpr uint8_t kPackFlagScrambled = 0x1;
constexpr uint8_t kPackIndexWithTables = 1;  // kinds 2 and 3 carry a block table or chunk reference

// Entry field offsets.
constexpr size_t kEntryOffStoredSize = 0;
constexpr size_t kEntryOffCompression = 4;
constexpr size_t kEntryOffStorageKind = 5;
constexpr size_t kEntryOffFileSize = 8;
constexpr size_t kEntryOffDataOffset = 16;
constexpr size_t kEntryOffTable = 24;
constexpr size_t kEntryOffName = 32;
constexpr size_t kEntryOffNameHash = 40;
constexpr size_t kEntryOffFlags = 48;

constexpr uint8_t kPackCompressionNone = 0;
constexpr uint8_t kPackCompressionGDeflate = 1;
constexpr uint8_t kPackCompressionGDeflateAligned = 2;  // blocks start at 16-byte aligned offsets

constexpr uint8_t kPackStorageStream = 1;  // one stored stream
constexpr uint8_t kPackStorageBlocks = 2;  // independent blocks with a block table
constexpr uint8_t kPackStorageChunk = 3;   // inside a shared compressed chunk

constexpr uint8_t kPackEntryListedOnly = 0x1;  // not stored here: lookups skip it

// Chunk table entry field offsets.
constexpr size_t kChunkOffFileOffset = 0;
constexpr size_t kChunkOffStoredSize = 8;
constexpr size_t kChunkOffDecompressedSize = 12;
constexpr size_t kChunkOffIndex = 20;

// The 64-bit key of the scrambled region; a setting of the build shared by writer and reader.
constexpr uint64_t kPackScrambleKey = 0x5A17C0DE9E3779B9ull;

inline uint64_t PackRead64(const uint8_t* p) { uint64_t v; std::memcpy(&v, p, 8); return v; }
inline uint32_t PackRead32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline uint16_t PackRead16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline void PackWrite64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
inline void PackWrite32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void PackWrite16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// XORs whole 8-byte words with the key, then a remaining 4-, 2- and 1-byte part with its low
// 32, 16 and 8 bits. Applying it twice restores the input.
inline void UnscramblePackRegion(uint8_t* bytes, size_t length, uint64_t key = kPackScrambleKey)
{
    size_t i = 0;
    for (; i + 8 <= length; i += 8) PackWrite64(bytes + i, PackRead64(bytes + i) ^ key);
    if (i + 4 <= length) { PackWrite32(bytes + i, PackRead32(bytes + i) ^ static_cast<uint32_t>(key)); i += 4; }
    if (i + 2 <= length) { PackWrite16(bytes + i, PackRead16(bytes + i) ^ static_cast<uint16_t>(key)); i += 2; }
    if (i < length) bytes[i] ^= static_cast<uint8_t>(key);
}

// Limits a reader holds a pack's index to before it trusts a size, so that a damaged or hostile
// pack is refused at mount instead of asking for memory it cannot have.
// Members and chunks are at most 4 GiB - 1 decompressed (their stored sizes are 32-bit).
constexpr uint64_t kPackMaxMemberSize = 0xFFFFFFFFull;
// Deflate turns a stored byte into at most about 1032 bytes; one block of slack on top.
constexpr uint64_t kPackMaxExpansion = 1100;
// Member names are resource paths; this is far above the longest one.
constexpr uint64_t kPackMaxNameBytes = 1024;

// The most a member of `storedSize` compressed bytes can decompress to.
inline uint64_t PackMaxDecompressedSize(uint64_t storedSize)
{
    return storedSize * kPackMaxExpansion + kPackBaseBlockSize;
}

// The largest header block `entryCount` entries and `chunkCount` chunks can need: each entry
// with its name and the block table of a largest member in the smallest blocks, alignment
// included, and the chunk table.
inline uint64_t PackMaxHeaderSize(uint64_t entryCount, uint64_t chunkCount)
{
    const uint64_t blockTable = 8 + 8 + 4 * ((kPackMaxMemberSize + kPackBaseBlockSize - 1) / kPackBaseBlockSize);
    const uint64_t perEntry = kPackEntrySize + blockTable + kPackMaxNameBytes;
    return kPackHeaderFixedSize + entryCount * perEntry + 8 + chunkCount * kPackChunkEntrySize + 16;
}

// Block table of a storage-kind-2 entry: count at 0, word at 4 (low 24 bits: size of the last
// block, 0 = full; byte 7: block shift s, blocks of 0x10000 << s bytes), offsets from byte 8.
inline uint64_t PackBlockSize(uint32_t word) { return kPackBaseBlockSize << ((word >> 24) & 63); }

// In-memory views of the index records (the header block is 8-byte aligned, so are they).
struct PackEntry {
    uint32_t storedSize;
    uint8_t compression;
    uint8_t storageKind;
    uint16_t unused0;
    uint64_t fileSize;
    uint64_t dataOffset;   // kind 3: offset inside the decompressed chunk
    uint64_t tableOffset;  // kind 2: block table; kind 3: chunk table entry
    uint64_t nameOffset;
    uint32_t nameHash;
    uint32_t unused1;
    uint8_t flags;
    uint8_t unused2[7];
};
static_assert(sizeof(PackEntry) == kPackEntrySize, "pack entries are 56 bytes");

struct PackChunkEntry {
    uint64_t fileOffset;
    uint32_t storedSize;
    uint32_t decompressedSize;
    uint32_t unused0;
    uint16_t index;
    uint16_t unused1;
};
static_assert(sizeof(PackChunkEntry) == kPackChunkEntrySize, "chunk table entries are 24 bytes");

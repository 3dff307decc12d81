#pragma once
// zlib streams and the chunked "ZLIB" container.
//
// Container (little-endian): "ZLIB", header size (offset of the compressed data), uncompressed
// size, flags (bits 0-1 both set: chunked), then for the chunked form a chunk count and one
// 32-bit compressed size per chunk. Unchunked: one zlib stream from the header size to the end.
// Chunked: zlib streams back to back, each inflating to at most 64 KiB.
//
// Results are zlib's (0 success, negative zlib codes); buffer shortage is -5 (Z_BUF_ERROR).
// zlib's memory comes from the storage allocator. Thread-safe.
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kZlibContainerMagic = 0x42494C5A;  // "ZLIB"
constexpr uint32_t kZlibContainerChunked = 0x3;
constexpr size_t kZlibContainerHeaderSize = 16;
constexpr size_t kZlibContainerChunkSize = 0x10000;
constexpr int kZlibWindowBitsGameData = 12;
constexpr int kZlibWindowBitsSaveData = 15;
constexpr Result kZlibBufferError = -5;
constexpr Result kZlibDataError = -3;

// The fixed 32768-byte dictionary that Compress primes every stream with.
const uint8_t* ZlibPresetDictionary();
constexpr size_t kZlibPresetDictionarySize = 32768;

// One zlib stream, level 9, window bits 15, primed with the preset dictionary.
// `*destinationSize` is the room on entry and the stream's size on return.
Result Compress(void* destination, uint64_t* destinationSize, const void* source, uint64_t sourceSize);

// One zlib stream; `dictionary` is set when the stream asks for one. A stream that needs a
// dictionary none was given for fails with -3.
Result Decompress(void* destination, uint64_t* destinationSize, const void* source, uint64_t sourceSize,
                  int windowBits, const void* dictionary, uint64_t dictionarySize);

// A "ZLIB" container or a bare stream. Without a destination it is a size query: a container
// answers 0 with its uncompressed size; anything else answers 0xFFFFFFFF with size 0. Header,
// chunk table and chunk outputs are checked against the source and destination sizes.
Result DecompressContainer(void* destination, uint64_t* size, const void* source, uint64_t sourceSize,
                           int windowBits, const void* dictionary, uint64_t dictionarySize);

// Writes a container of `size` bytes (chunked in 64 KiB chunks or one stream), compressed with
// the given window bits and no dictionary. For content tools and tests.
Result BuildZlibContainer(std::vector<uint8_t>* out, const void* source, uint64_t size, bool chunked,
                          int windowBits = kZlibWindowBitsGameData, int level = 9);

#pragma once
// GDeflate: deflate data laid out for wide parallel decoding. The input is cut into tiles of
// 64 KiB; each tile is coded as 32 deflate bitstreams (one per lane) whose 32-bit words are
// interleaved, so that 32 decoders can walk one tile side by side.
//
// Stream layout (little-endian):
//   0  u8   id 4
//   1  u8   id ^ 0xFF
//   2  u16  tile count
//   4  u32  bits 0-1 tile size index (1 = 64 KiB), bits 2-19 size of the last tile
//           (0 = a full tile), bits 20-31 zero
//   8  u32 × tile count   entry 0: stored size of the last tile; entry i > 0: offset of
//                         tile i from the end of this table (tile 0 starts at 0)
//   then the tiles.
// Tile: 32 × u16 word counts (one per lane), then the lanes' 32-bit words interleaved by
// round: word r of every lane that has more than r words, in lane order. Lane k codes bytes
// [k × 2048, (k + 1) × 2048) of the tile as one raw deflate stream (padded to whole words).
//
// Bytes after the last tile are ignored (containers pad streams to alignment).
// Decoding checks every count, offset and size against the bytes at hand and fails on any
// mismatch; it never writes outside the given destination. Thread-safe: no shared state.
#include <cstddef>
#include <cstdint>

namespace host {

constexpr size_t kGDeflateTileSize = 0x10000;
constexpr size_t kGDeflateLanes = 32;

// The largest stream GDeflateCompress can produce for `size` input bytes.
size_t GDeflateCompressBound(size_t size);

// Compresses `size` bytes (at most 0xFFFF tiles, about 4 GiB). `*outSize` holds the room on
// entry and the stream's size on return. Level 1-9 (zlib levels). False when it does not fit.
bool GDeflateCompress(void* out, size_t* outSize, const void* in, size_t size, int level = 9);

// The decompressed size a stream announces in its header; false when the header is invalid.
bool GDeflateDecompressedSize(const void* in, size_t size, uint64_t* decompressedSize);

// Decompresses a whole stream into `out` (room `outSize`, which must hold the announced size).
// `*written` receives the decompressed size. False on damaged input or too little room.
bool GDeflateDecompress(void* out, size_t outSize, const void* in, size_t size, size_t* written);

// Tiles are independent: a member of several tiles can be decoded by several threads at once,
// each taking a range of tiles. The tile count a stream announces; false on an invalid header.
bool GDeflateTileCount(const void* in, size_t size, uint32_t* tiles);

// Decodes tiles [first, first + count) into their places in `out` (room `outSize`, which must
// hold the whole announced size). False on damaged input, too little room or a range beyond the
// stream's tiles. Ranges of one stream may be decoded concurrently into one destination.
bool GDeflateDecompressTiles(void* out, size_t outSize, const void* in, size_t size, uint32_t first, uint32_t count);

}  // namespace host

#include "host/codec/GDeflate.h"

#include "host/codec/WholeInflate.h"

#include <cstring>
#include <vector>
#include <zlib.h>

namespace host {

namespace {

constexpr uint8_t kId = 4;
constexpr size_t kHeaderSize = 8;
constexpr size_t kLaneSpan = kGDeflateTileSize / kGDeflateLanes;  // 2048 bytes per lane
constexpr size_t kLaneTableSize = kGDeflateLanes * 2;
// Worst case of one lane: deflate's stored-block bound for 2048 bytes, rounded up to words.
constexpr size_t kLaneBound = ((kLaneSpan + 5 * ((kLaneSpan + 16383) / 16384 + 1) + 8) + 3) & ~size_t(3);

uint32_t Load32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Store32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
void Store16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

struct Header {
    uint32_t tiles;
    uint32_t lastTileSize;  // 1 .. 65536
    uint64_t decompressedSize;
    size_t dataStart;  // offset of tile 0
};

bool ReadHeader(const uint8_t* in, size_t size, Header* h)
{
    if (in == nullptr || size < kHeaderSize) return false;
    if (in[0] != kId || in[1] != (kId ^ 0xFF)) return false;
    h->tiles = Load16(in + 2);
    const uint32_t bits = Load32(in + 4);
    if ((bits & 3) != 1 || (bits >> 20) != 0) return false;
    const uint32_t last = (bits >> 2) & 0x3FFFF;
    if (last > kGDeflateTileSize) return false;
    h->lastTileSize = last == 0 ? uint32_t(kGDeflateTileSize) : last;
    h->dataStart = kHeaderSize + size_t(h->tiles) * 4;
    if (h->dataStart > size) return false;
    h->decompressedSize = h->tiles == 0 ? 0 : uint64_t(h->tiles - 1) * kGDeflateTileSize + h->lastTileSize;
    return true;
}

// Codes one tile; answers its stored size, 0 when it does not fit in `room`.
size_t CompressTile(z_stream& z, const uint8_t* in, size_t n, uint8_t* out, size_t room,
                    std::vector<uint8_t>& lanes)
{
    if (room < kLaneTableSize) return 0;
    lanes.resize(kGDeflateLanes * kLaneBound);
    size_t words[kGDeflateLanes] = {};
    size_t total = kLaneTableSize;
    for (size_t k = 0; k < kGDeflateLanes; ++k) {
        const size_t begin = k * kLaneSpan;
        if (begin >= n) break;
        const size_t count = n - begin < kLaneSpan ? n - begin : kLaneSpan;
        uint8_t* lane = lanes.data() + k * kLaneBound;
        deflateReset(&z);
        z.next_in = const_cast<uint8_t*>(in + begin);
        z.avail_in = static_cast<uInt>(count);
        z.next_out = lane;
        z.avail_out = static_cast<uInt>(kLaneBound);
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) return 0;
        size_t bytes = kLaneBound - z.avail_out;
        while (bytes & 3) lane[bytes++] = 0;
        words[k] = bytes / 4;
        total += bytes;
    }
    if (total > room) return 0;
    for (size_t k = 0; k < kGDeflateLanes; ++k) Store16(out + 2 * k, static_cast<uint16_t>(words[k]));
    uint8_t* cursor = out + kLaneTableSize;
    for (size_t r = 0;; ++r) {
        bool any = false;
        for (size_t k = 0; k < kGDeflateLanes; ++k) {
            if (r >= words[k]) continue;
            std::memcpy(cursor, lanes.data() + k * kLaneBound + r * 4, 4);
            cursor += 4;
            any = true;
        }
        if (!any) break;
    }
    return total;
}

// Decodes one tile of `n` bytes into `out`; false on any inconsistency.
bool DecompressTile(const uint8_t* in, size_t stored, uint8_t* out, size_t n,
                    std::vector<uint8_t>& lanes)
{
    if (stored < kLaneTableSize || (stored - kLaneTableSize) % 4 != 0) return false;
    size_t words[kGDeflateLanes];
    size_t total = 0;
    for (size_t k = 0; k < kGDeflateLanes; ++k) {
        words[k] = Load16(in + 2 * k);
        if (words[k] * 4 > kLaneBound) return false;
        const bool needed = k * kLaneSpan < n;
        if ((words[k] != 0) != needed) return false;
        total += words[k];
    }
    if (kLaneTableSize + total * 4 != stored) return false;
    lanes.resize(kGDeflateLanes * kLaneBound);
    const uint8_t* cursor = in + kLaneTableSize;
    for (size_t r = 0; cursor < in + stored; ++r) {
        for (size_t k = 0; k < kGDeflateLanes; ++k) {
            if (r >= words[k]) continue;
            std::memcpy(lanes.data() + k * kLaneBound + r * 4, cursor, 4);
            cursor += 4;
        }
    }
    for (size_t k = 0; k < kGDeflateLanes && k * kLaneSpan < n; ++k) {
        const size_t begin = k * kLaneSpan;
        const size_t count = n - begin < kLaneSpan ? n - begin : kLaneSpan;
        const size_t laneBytes = words[k] * 4;
        size_t consumed = 0;
        if (!InflateRawExact(lanes.data() + k * kLaneBound, laneBytes, out + begin, count, &consumed)) return false;
        if (laneBytes - consumed >= 4) return false;  // only the word padding may be left
    }
    return true;
}

}  // namespace

size_t GDeflateCompressBound(size_t size)
{
    const size_t tiles = (size + kGDeflateTileSize - 1) / kGDeflateTileSize;
    return kHeaderSize + tiles * (4 + kLaneTableSize + kGDeflateLanes * kLaneBound);
}

bool GDeflateCompress(void* out, size_t* outSize, const void* in, size_t size, int level)
{
    if (outSize == nullptr || out == nullptr || (in == nullptr && size != 0)) return false;
    const size_t tiles = (size + kGDeflateTileSize - 1) / kGDeflateTileSize;
    if (tiles > 0xFFFF) return false;
    const size_t room = *outSize;
    const size_t tableEnd = kHeaderSize + tiles * 4;
    if (room < tableEnd) return false;
    auto* o = static_cast<uint8_t*>(out);
    const auto* src = static_cast<const uint8_t*>(in);
    const size_t last = tiles == 0 ? 0 : size - (tiles - 1) * kGDeflateTileSize;
    o[0] = kId;
    o[1] = kId ^ 0xFF;
    Store16(o + 2, static_cast<uint16_t>(tiles));
    Store32(o + 4, 1u | uint32_t(last == kGDeflateTileSize ? 0 : last) << 2);

    z_stream z{};
    if (deflateInit2(&z, level < 1 || level > 9 ? 9 : level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<uint8_t> lanes;
    size_t offset = 0;
    bool ok = true;
    for (size_t t = 0; t < tiles && ok; ++t) {
        const size_t n = t + 1 == tiles ? last : kGDeflateTileSize;
        if (t > 0) Store32(o + kHeaderSize + 4 * t, static_cast<uint32_t>(offset));
        const size_t stored = CompressTile(z, src + t * kGDeflateTileSize, n, o + tableEnd + offset,
                                           room - tableEnd - offset, lanes);
        ok = stored != 0;
        if (t + 1 == tiles) Store32(o + kHeaderSize, static_cast<uint32_t>(stored));
        offset += stored;
    }
    deflateEnd(&z);
    if (!ok) return false;
    *outSize = tableEnd + offset;
    return true;
}

bool GDeflateDecompressedSize(const void* in, size_t size, uint64_t* decompressedSize)
{
    Header h;
    if (!ReadHeader(static_cast<const uint8_t*>(in), size, &h)) return false;
    if (decompressedSize) *decompressedSize = h.decompressedSize;
    return true;
}

bool GDeflateTileCount(const void* in, size_t size, uint32_t* tiles)
{
    Header h;
    if (!ReadHeader(static_cast<const uint8_t*>(in), size, &h)) return false;
    if (tiles) *tiles = h.tiles;
    return true;
}

bool GDeflateDecompressTiles(void* out, size_t outSize, const void* in, size_t size, uint32_t first, uint32_t count)
{
    const auto* src = static_cast<const uint8_t*>(in);
    Header h;
    if (!ReadHeader(src, size, &h)) return false;
    if (h.decompressedSize > outSize || (out == nullptr && h.decompressedSize != 0)) return false;
    if (first > h.tiles || count > h.tiles - first) return false;
    const size_t dataSize = size - h.dataStart;
    thread_local std::vector<uint8_t> lanes;  // kept: ranges of one tile are decoded often
    bool ok = true;
    for (uint32_t t = first; t < first + count && ok; ++t) {
        const size_t begin = t == 0 ? 0 : Load32(src + kHeaderSize + 4 * t);
        size_t end;
        if (t + 1 == h.tiles) {
            end = begin + Load32(src + kHeaderSize);
            // Bytes after the last tile (alignment padding of the container) are ignored.
            ok = end >= begin && end <= dataSize;
        } else {
            end = Load32(src + kHeaderSize + 4 * (t + 1));
        }
        ok = ok && begin <= end && end <= dataSize;
        const size_t n = t + 1 == h.tiles ? h.lastTileSize : kGDeflateTileSize;
        ok = ok && DecompressTile(src + h.dataStart + begin, end - begin,
                                  static_cast<uint8_t*>(out) + size_t(t) * kGDeflateTileSize, n, lanes);
    }
    return ok;
}

bool GDeflateDecompress(void* out, size_t outSize, const void* in, size_t size, size_t* written)
{
    if (written) *written = 0;
    Header h;
    if (!ReadHeader(static_cast<const uint8_t*>(in), size, &h)) return false;
    if (!GDeflateDecompressTiles(out, outSize, in, size, 0, h.tiles)) return false;
    if (written) *written = static_cast<size_t>(h.decompressedSize);
    return true;
}

}  // namespace host

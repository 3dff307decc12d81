#include "host/codec/WholeInflate.h"

#include <cstdint>
#include <libdeflate.h>
#include <memory>

namespace host {

namespace {

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_decompressor* ThreadDecompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

// The zlib header checks that zlib's own inflate makes: deflate method, a window no larger than
// the caller allows, a valid check value, and no preset dictionary (this path has none to give).
bool ZlibHeaderPlain(const uint8_t* p, size_t n, int windowBits)
{
    if (n < 2 || windowBits < 8 || windowBits > 15) return false;
    const unsigned cmf = p[0], flg = p[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) + 8 > unsigned(windowBits)) return false;
    if ((flg & 0x20) != 0) return false;
    return ((cmf << 8) | flg) % 31 == 0;
}

}  // namespace

bool InflateRawExact(const void* in, size_t inSize, void* out, size_t outSize, size_t* consumed)
{
    libdeflate_decompressor* d = ThreadDecompressor();
    if (d == nullptr || (in == nullptr && inSize != 0) || (out == nullptr && outSize != 0)) return false;
    size_t taken = 0;
    // No output-size pointer: anything but exactly `outSize` bytes is a failure.
    const libdeflate_result r = libdeflate_deflate_decompress_ex(d, in, inSize, out, outSize, &taken, nullptr);
    if (r != LIBDEFLATE_SUCCESS) return false;
    if (consumed) *consumed = taken;
    return true;
}

bool InflateZlibWhole(const void* in, size_t inSize, void* out, size_t room, int windowBits, size_t* produced)
{
    libdeflate_decompressor* d = ThreadDecompressor();
    if (d == nullptr || in == nullptr || (out == nullptr && room != 0)) return false;
    if (!ZlibHeaderPlain(static_cast<const uint8_t*>(in), inSize, windowBits)) return false;
    size_t written = 0;
    const libdeflate_result r = libdeflate_zlib_decompress(d, in, inSize, out, room, &written);
    if (r != LIBDEFLATE_SUCCESS) return false;
    if (produced) *produced = written;
    return true;
}

}  // namespace host

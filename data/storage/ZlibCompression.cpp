#include "data/storage/ZlibCompression.h"

#include "data/path/PathMemory.h"
#include "data/storage/StorageReport.h"
#include "host/codec/WholeInflate.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {

// The stream's allocator travels in zlib's opaque pointer, so a block is freed where it was made.
voidpf ZlibAlloc(voidpf opaque, uInt items, uInt size)
{
    return AllocatePathMemory(static_cast<uint64_t>(items) * size, static_cast<Allocator*>(opaque), 8);
}

void ZlibFree(voidpf opaque, voidpf address)
{
    // The allocator finds a block's size itself; a size of 0 asks it to.
    FreePathMemory(address, 0, static_cast<Allocator*>(opaque));
}

uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

struct Dictionary {
    uint8_t bytes[kZlibPresetDictionarySize];
    Dictionary()
    {
        // Words that the program's save and settings data repeat, then a fixed pseudo-random
        // tail; both sides only need the same 32768 bytes.
        static const char kWords[] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Header><Body></Body></Header></Root>"
            " v=\"0\" v=\"1\" v=\"true\" v=\"false\" GameSaveData system-save-data config.xml ";
        size_t n = 0;
        while (n + sizeof kWords - 1 <= kZlibPresetDictionarySize / 2) {
            std::memcpy(bytes + n, kWords, sizeof kWords - 1);
            n += sizeof kWords - 1;
        }
        uint32_t state = 0x2545F491u;
        for (; n < kZlibPresetDictionarySize; ++n) {
            state = state * 1664525u + 1013904223u;
            bytes[n] = static_cast<uint8_t>(state >> 24);
        }
    }
};

}  // namespace

const uint8_t* ZlibPresetDictionary()
{
    static const Dictionary dictionary;
    return dictionary.bytes;
}

Result Compress(void* destination, uint64_t* destinationSize, const void* source, uint64_t sourceSize)
{
    if (destinationSize == nullptr || destination == nullptr || (source == nullptr && sourceSize != 0))
        return Report("Compress", kZlibDataError);
    z_stream z{};
    z.zalloc = ZlibAlloc;
    z.zfree = ZlibFree;
    z.opaque = GetPathAllocator();
    int r = deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (r != Z_OK) return Report("Compress", r);
    r = deflateSetDictionary(&z, ZlibPresetDictionary(), kZlibPresetDictionarySize);
    if (r != Z_OK) {
        deflateEnd(&z);
        return Report("Compress", r);
    }
    if (*destinationSize > 0xFFFFFFFFu || sourceSize > 0xFFFFFFFFu) {
        deflateEnd(&z);
        return Report("Compress", kZlibBufferError);
    }
    z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    z.avail_in = static_cast<uInt>(sourceSize);
    z.next_out = static_cast<Bytef*>(destination);
    z.avail_out = static_cast<uInt>(*destinationSize);
    r = deflate(&z, Z_FINISH);
    if (r == Z_STREAM_END) {
        *destinationSize = z.total_out;
        return deflateEnd(&z);
    }
    deflateEnd(&z);
    return Report("Compress", r >= 0 ? kZlibBufferError : r);
}

Result Decompress(void* destination, uint64_t* destinationSize, const void* source, uint64_t sourceSize,
                  int windowBits, const void* dictionary, uint64_t dictionarySize)
{
    if (destinationSize == nullptr || source == nullptr || (destination == nullptr && *destinationSize != 0))
        return Report("Decompress", kZlibDataError);
    if (*destinationSize > 0xFFFFFFFFu || sourceSize > 0xFFFFFFFFu || dictionarySize > 0xFFFFFFFFu)
        return Report("Decompress", kZlibBufferError);
    z_stream z{};
    z.zalloc = ZlibAlloc;
    z.zfree = ZlibFree;
    z.opaque = GetPathAllocator();
    int r = inflateInit2(&z, windowBits);
    if (r != Z_OK) return Report("Decompress", r);
    z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    z.avail_in = static_cast<uInt>(sourceSize);
    z.next_out = static_cast<Bytef*>(destination);
    z.avail_out = static_cast<uInt>(*destinationSize);
    r = inflate(&z, Z_FINISH);
    if (r == Z_NEED_DICT) {
        if (dictionary == nullptr) {
            // Without the dictionary the stream cannot be read: a failure, not the positive
            // "needs a dictionary" answer.
            inflateEnd(&z);
            return Report("Decompress", kZlibDataError);
        }
        const int set = inflateSetDictionary(&z, static_cast<const Bytef*>(dictionary), static_cast<uInt>(dictionarySize));
        if (set != Z_OK) {
            inflateEnd(&z);
            return Report("Decompress", set);
        }
        r = inflate(&z, Z_FINISH);
    }
    if (r == Z_STREAM_END) {
        *destinationSize = z.total_out;
        return inflateEnd(&z);
    }
    inflateEnd(&z);
    // Any other non-negative answer means the stream did not end: too little room or a
    // truncated stream, both a buffer shortage.
    if (r >= 0) r = kZlibBufferError;
    if (r == kZlibBufferError) return r;
    return Report("Decompress", r);
}

namespace {

// One container stream whose room is known: the fast whole-buffer inflate first; zlib's
// streaming inflate for what that path does not take (a dictionary, an unusual header) and for
// damaged streams, so that every failure keeps zlib's own result code.
Result DecompressContainerStream(uint8_t* out, uint64_t* produced, const uint8_t* in, uint64_t inSize,
                                 int windowBits, const void* dictionary, uint64_t dictionarySize)
{
    size_t written = 0;
    if (host::InflateZlibWhole(in, static_cast<size_t>(inSize), out, static_cast<size_t>(*produced), windowBits,
                               &written)) {
        *produced = written;
        return kResultOk;
    }
    return Decompress(out, produced, in, inSize, windowBits, dictionary, dictionarySize);
}

}  // namespace

Result DecompressContainer(void* destination, uint64_t* size, const void* source, uint64_t sourceSize,
                           int windowBits, const void* dictionary, uint64_t dictionarySize)
{
    if (source == nullptr || size == nullptr)
        return ReportResult("DecompressContainer", nullptr, ResultCode(0x96000002), kLevelError);
    const auto* src = static_cast<const uint8_t*>(source);
    const bool container = sourceSize >= kZlibContainerHeaderSize && Load32(src) == kZlibContainerMagic;
    if (destination == nullptr) {
        if (container) {
            *size = Load32(src + 8);
            return kResultOk;
        }
        *size = 0;
        return static_cast<Result>(0xFFFFFFFFu);
    }
    if (!container) return Decompress(destination, size, source, sourceSize, windowBits, dictionary, dictionarySize);

    const uint64_t room = *size;
    const uint32_t headerSize = Load32(src + 4);
    const uint32_t uncompressed = Load32(src + 8);
    const uint32_t flags = Load32(src + 12);
    if (headerSize < kZlibContainerHeaderSize || headerSize > sourceSize)
        return Report("DecompressContainer", kZlibDataError);
    if (uncompressed > room) return kZlibBufferError;
    auto* out = static_cast<uint8_t*>(destination);
    if ((flags & kZlibContainerChunked) != kZlibContainerChunked) {
        uint64_t produced = room;
        const Result r = DecompressContainerStream(out, &produced, src + headerSize, sourceSize - headerSize,
                                                   windowBits, dictionary, dictionarySize);
        if (Failed(r)) return r;
        if (produced != uncompressed) return Report("DecompressContainer", kZlibDataError);
        *size = produced;
        return r;
    }
    // Chunked: the count and table must lie inside the header, the chunks inside the source,
    // and every chunk's output inside both its 64 KiB and the stated total.
    if (headerSize < 20) return Report("DecompressContainer", kZlibDataError);
    const uint64_t count = Load32(src + 16);
    if (count > (headerSize - 20) / 4) return Report("DecompressContainer", kZlibDataError);
    if (count > (uint64_t(uncompressed) + kZlibContainerChunkSize - 1) / kZlibContainerChunkSize)
        return Report("DecompressContainer", kZlibDataError);
    uint64_t offset = headerSize;
    uint64_t total = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t stored = Load32(src + 20 + 4 * i);
        if (stored > sourceSize - offset) return Report("DecompressContainer", kZlibDataError);
        const uint64_t left = uncompressed - total;
        uint64_t produced = left < kZlibContainerChunkSize ? left : kZlibContainerChunkSize;
        const Result r = DecompressContainerStream(out + total, &produced, src + offset, stored, windowBits,
                                                   dictionary, dictionarySize);
        if (Failed(r)) return r == kZlibBufferError ? Report("DecompressContainer", kZlibDataError) : r;
        offset += stored;
        total += produced;
    }
    if (total != uncompressed) return Report("DecompressContainer", kZlibDataError);
    *size = total;
    return kResultOk;
}

Result BuildZlibContainer(std::vector<uint8_t>* out, const void* source, uint64_t size, bool chunked,
                          int windowBits, int level)
{
    if (out == nullptr || (source == nullptr && size != 0) || size > 0xFFFFFFFFu) return kZlibDataError;
    const auto* src = static_cast<const uint8_t*>(source);
    const uint64_t chunks = chunked ? (size + kZlibContainerChunkSize - 1) / kZlibContainerChunkSize : 1;
    const uint64_t header = chunked ? 20 + 4 * chunks : kZlibContainerHeaderSize;
    out->assign(header, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(out->data() + at, &v, 4); };
    put32(0, kZlibContainerMagic);
    put32(4, static_cast<uint32_t>(header));
    put32(8, static_cast<uint32_t>(size));
    put32(12, chunked ? kZlibContainerChunked : 0);
    if (chunked) put32(16, static_cast<uint32_t>(chunks));
    for (uint64_t c = 0; c < chunks; ++c) {
        const uint64_t begin = chunked ? c * kZlibContainerChunkSize : 0;
        const uint64_t n = chunked ? std::min<uint64_t>(kZlibContainerChunkSize, size - begin) : size;
        z_stream z{};
        if (deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return kZlibDataError;
        const uLong bound = deflateBound(&z, static_cast<uLong>(n));
        const size_t at = out->size();
        out->resize(at + bound);
        z.next_in = const_cast<Bytef*>(src + begin);
        z.avail_in = static_cast<uInt>(n);
        z.next_out = out->data() + at;
        z.avail_out = static_cast<uInt>(bound);
        const int r = deflate(&z, Z_FINISH);
        const uLong produced = z.total_out;
        deflateEnd(&z);
        if (r != Z_STREAM_END) return kZlibBufferError;
        out->resize(at + produced);
        if (chunked) put32(static_cast<size_t>(20 + 4 * c), static_cast<uint32_t>(produced));
    }
    return kResultOk;
}

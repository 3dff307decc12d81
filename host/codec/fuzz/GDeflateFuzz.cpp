// Fuzz target: the GDeflate decoder over a damaged stream. The destination is exactly as large
// as the stream announces (or smaller, for the too-little-room path), so that a write outside
// it is caught; a decode that succeeds must stay within the room it was given.
#include "host/codec/GDeflate.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Larger announced sizes are valid headers too, but allocating them would only measure memory.
constexpr uint64_t kLargestDestination = 8u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto stream = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    std::memcpy(stream.get(), data, size);
    uint64_t announced = 0;
    if (!host::GDeflateDecompressedSize(stream.get(), size, &announced) || announced > kLargestDestination)
        return 0;
    for (uint64_t room : {announced, announced / 2}) {
        auto out = std::make_unique<uint8_t[]>(room == 0 ? 1 : room);
        size_t written = 0;
        if (host::GDeflateDecompress(out.get(), room, stream.get(), size, &written))
            FuzzCheck(written <= room && written == announced);
    }
    // The tile-range path a shared member takes: the last tile alone, then every tile one at a time.
    uint32_t tiles = 0;
    FuzzCheck(host::GDeflateTileCount(stream.get(), size, &tiles));
    auto out = std::make_unique<uint8_t[]>(announced == 0 ? 1 : announced);
    if (tiles != 0) host::GDeflateDecompressTiles(out.get(), announced, stream.get(), size, tiles - 1, 1);
    for (uint32_t t = 0; t < tiles; ++t) host::GDeflateDecompressTiles(out.get(), announced, stream.get(), size, t, 1);
    return 0;
}

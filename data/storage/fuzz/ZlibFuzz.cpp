// Fuzz target: the "ZLIB" container and bare zlib streams. The first byte picks the window bits
// and whether the preset dictionary is offered; the rest is the source. Destinations are exactly
// as large as given, so that a write outside them is caught, and a success must report a size
// within its room.
#include "data/storage/ZlibCompression.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr uint64_t kLargestDestination = 4u << 20;
constexpr uint64_t kBareStreamRoom = 256u << 10;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int windowBits = (data[0] & 1) ? kZlibWindowBitsSaveData : kZlibWindowBitsGameData;
    const bool withDictionary = (data[0] & 2) != 0;
    const void* dictionary = withDictionary ? ZlibPresetDictionary() : nullptr;
    const uint64_t dictionarySize = withDictionary ? kZlibPresetDictionarySize : 0;
    const size_t sourceSize = size - 1;
    auto source = std::make_unique<uint8_t[]>(sourceSize == 0 ? 1 : sourceSize);
    std::memcpy(source.get(), data + 1, sourceSize);

    uint64_t announced = 0;
    const Result query = DecompressContainer(nullptr, &announced, source.get(), sourceSize, windowBits, dictionary,
                                             dictionarySize);
    uint64_t room = query == kResultOk ? announced : kBareStreamRoom;
    if (room > kLargestDestination)
        room = kLargestDestination;
    // Full room, then too little of it.
    for (uint64_t given : {room, room / 3}) {
        auto out = std::make_unique<uint8_t[]>(given == 0 ? 1 : given);
        uint64_t produced = given;
        if (Succeeded(DecompressContainer(out.get(), &produced, source.get(), sourceSize, windowBits, dictionary,
                                          dictionarySize)))
            FuzzCheck(produced <= given);
        produced = given;
        if (Succeeded(Decompress(out.get(), &produced, source.get(), sourceSize, windowBits, dictionary,
                                 dictionarySize)))
            FuzzCheck(produced <= given);
    }
    return 0;
}

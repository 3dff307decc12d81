// Seeds of fuzz_zlib: containers from the project's writer, chunked and whole, in both window
// sizes, and bare streams with and without the preset dictionary. The first byte of each seed
// is the target's mode byte (bit 0: window bits 15, bit 1: offer the dictionary).
#include "data/storage/ZlibCompression.h"
#include "tools/fuzz/SeedFolder.h"

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Sample(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>("<Root v=\"1\">save data</Root>"[i % 28] + (i / 5000) % 3);
    return bytes;
}

std::vector<uint8_t> WithMode(uint8_t mode, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> seed{mode};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
}

} // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    for (size_t size : {size_t(0), size_t(100), size_t(0x10000), size_t(0x10001), size_t(150000)}) {
        for (bool chunked : {false, true}) {
            for (int windowBits : {kZlibWindowBitsGameData, kZlibWindowBitsSaveData}) {
                std::vector<uint8_t> container;
                const std::vector<uint8_t> input = Sample(size);
                if (BuildZlibContainer(&container, input.data(), input.size(), chunked, windowBits) != kResultOk)
                    return 1;
                const uint8_t mode = windowBits == kZlibWindowBitsSaveData ? 1 : 0;
                seeds.Add("container-" + std::to_string(size) + (chunked ? "-chunked-" : "-whole-") +
                              std::to_string(windowBits),
                          WithMode(mode, container));
            }
        }
    }
    // A bare stream primed with the preset dictionary, as saves are written.
    const std::vector<uint8_t> save = Sample(3000);
    std::vector<uint8_t> stream(8192);
    uint64_t streamSize = stream.size();
    if (Compress(stream.data(), &streamSize, save.data(), save.size()) != kResultOk)
        return 1;
    stream.resize(streamSize);
    seeds.Add("stream-dictionary", WithMode(3, stream));
    seeds.Add("stream-no-dictionary", WithMode(1, stream));
    return seeds.Finish();
}

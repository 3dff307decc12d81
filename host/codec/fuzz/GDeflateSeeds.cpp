// Seeds of fuzz_gdeflate: streams from the project's compressor across tile and lane
// boundaries, text and noise, levels 1 and 9.
#include "host/codec/GDeflate.h"
#include "tools/fuzz/SeedFolder.h"

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Sample(size_t size, bool text)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = text ? static_cast<uint8_t>("torvale storage "[i % 16]) : static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& in, int level)
{
    std::vector<uint8_t> out(host::GDeflateCompressBound(in.size()));
    size_t size = out.size();
    if (!host::GDeflateCompress(out.data(), &size, in.data(), in.size(), level))
        return {};
    out.resize(size);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    const size_t sizes[] = {0, 1, 2049, 65536, 65537};
    for (size_t size : sizes) {
        for (bool text : {true, false}) {
            const std::string name = (text ? "text-" : "noise-") + std::to_string(size);
            seeds.Add(name, Compress(Sample(size, text), 9));
        }
    }
    seeds.Add("text-level1", Compress(Sample(5000, true), 1));
    return seeds.Finish();
}

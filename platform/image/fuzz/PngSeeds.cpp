// Seeds of fuzz_png: pictures written by our PNG encoder (RGB at two levels, with an extra chunk).
#include "platform/image/PngCodec.h"
#include "tools/fuzz/SeedFolder.h"

#include <vector>

namespace {

std::vector<uint8_t> Encode(uint32_t width, uint32_t height, uint8_t level, bool chunk)
{
    PngImage image;
    image.width = width;
    image.height = height;
    image.compressionLevel = level;
    image.AllocateRows(3 * width);
    for (uint64_t i = 0; i < image.totalBytes; ++i) {
        image.pixels[i] = static_cast<uint8_t>(i * 7);
    }
    const uint8_t data[] = {1, 2, 3, 4};
    PngChunk extra{"tsTn", data, sizeof data};
    PngEncoder encoder;
    encoder.Encode(image, chunk ? &extra : nullptr);
    return std::vector<uint8_t>(encoder.Data(), encoder.Data() + encoder.Size());
}

} // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    seeds.Add("small", Encode(4, 3, 9, false));
    seeds.Add("stored", Encode(16, 2, 0, false));
    seeds.Add("chunk", Encode(2, 2, 255, true));
    return seeds.Finish();
}

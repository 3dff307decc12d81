// An HDR 3840 x 2160 R10G10B10A2 capture converted (tone-mapped) into an 8-bit image, against
// libpng's encode of the same picture in the same run.
#include "platform/image/CpuImage.h"
#include "platform/image/PngImageWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint16_t kWidth = 3840;
constexpr uint16_t kHeight = 2160;
constexpr uint32_t kRgb10A2 = 8u << 16 | 1u << 12 | 4u << 8 | 5u << 4;

// A smooth HDR gradient with some noise, rows padded to 256 bytes as the GPU reads them back.
const std::vector<uint8_t>& Capture()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> data(size_t{kWidth} * 4 * kHeight);
        std::mt19937 random(7);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint32_t noise = random() & 15;
                const uint32_t r = (x * 700 / kWidth + noise) & 0x3FF;
                const uint32_t g = (y * 650 / kHeight + noise) & 0x3FF;
                const uint32_t b = ((x + y) * 300 / (kWidth + kHeight) + 200) & 0x3FF;
                const uint32_t word = r | g << 10 | b << 20 | 3u << 30;
                std::memcpy(&data[(size_t{y} * kWidth + x) * 4], &word, 4);
            }
        }
        return data;
    }();
    return bytes;
}

void PrepareHdrImage(PngImageWriter& image)
{
    CpuImageGeometry geometry;
    geometry.width = kWidth;
    geometry.height = kHeight;
    geometry.format = kRgb10A2;
    geometry.colourMode = 3;
    // A screenshot's PNG keeps the library's default compression level.
    image.SetQuality(255);
    image.InitFromTexture(geometry, kCpuImageSdrColour);
    image.PrepareBuffer();
}

void BM_FillFromReadbackToneMapped(benchmark::State& state)
{
    const std::vector<uint8_t>& capture = Capture();
    PngImageWriter image;
    PrepareHdrImage(image);
    for (auto _ : state) {
        image.FillFromReadback({capture.data(), capture.size()});
        benchmark::DoNotOptimize(image.Pixels()[0]);
    }
}
BENCHMARK(BM_FillFromReadbackToneMapped)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngEncodeOfTheResult(benchmark::State& state)
{
    const std::vector<uint8_t>& capture = Capture();
    PngImageWriter image;
    PrepareHdrImage(image);
    image.FillFromReadback({capture.data(), capture.size()});
    std::vector<uint8_t> out(size_t{kWidth} * kHeight * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.EncodeToMemory(out.data(), out.size()));
    }
}
BENCHMARK(BM_PngEncodeOfTheResult)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

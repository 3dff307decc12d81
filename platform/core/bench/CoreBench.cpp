// Throughput of the helpers that run over whole payloads or every frame: CRC-32 over save-sized
// blocks against a plain byte-table loop, and a repeated report that the log must recognise.
#include "platform/core/Crc32.h"
#include "platform/core/ResultLog.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> Payload(size_t size)
{
    std::vector<uint8_t> data(size);
    uint32_t seed = 2463534242u;
    for (uint8_t& byte : data) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        byte = static_cast<uint8_t>(seed);
    }
    return data;
}

uint32_t ByteTableCrc(const uint8_t* data, size_t length)
{
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            table[i] = c;
        }
        built = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void BM_Crc32(benchmark::State& state)
{
    const std::vector<uint8_t> data = Payload(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(0, data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(4096)->Arg(1 << 20);

void BM_Crc32ByteTable(benchmark::State& state)
{
    const std::vector<uint8_t> data = Payload(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ByteTableCrc(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32ByteTable)->Arg(4096)->Arg(1 << 20);

void BM_RepeatedReport(benchmark::State& state)
{
    InitializeResultLog();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportResult("", nullptr, ResultCode(0x96080001), kLevelError));
    DestroyResultLog();
}
BENCHMARK(BM_RepeatedReport);

}  // namespace

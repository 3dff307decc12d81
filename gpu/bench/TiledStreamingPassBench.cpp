// The tiled streaming manager's record pass over all 8192 records (resident, wanted by feedback,
// kept by a predicate that answers at once), against a bare scan of the same bit sets that only
// visits each set bit and reads the record's state word.
#include "gpu/StreamedTextureRecord.h"
#include "gpu/TiledStreamingManager.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kWords = TiledStreamingManager::kWordCount;

struct StreamingBench {
    StreamingBench()
    {
        manager.Initialize(uint64_t{1024} * TiledStreamingManager::kTileSize, false);
        manager.SetResidencyPredicate([](void*, uint8_t usage, uint8_t, uint64_t) { return usage <= 1; });
        for (uint32_t i = 0; i < TiledStreamingManager::kRecordCount; ++i) {
            StreamedTextureRecord* record = manager.CreateRecord(nullptr);
            record->streamingSource.store(&source);
            record->SetState(StreamedTextureRecord::kStateResident);
            record->SetTopMipUnusable(0);
            records.push_back(record);
        }
        for (uint64_t& word : feedback)
            word = ~uint64_t{0};
    }
    ~StreamingBench() { manager.Shutdown(); }

    TiledStreamingManager manager;
    std::vector<StreamedTextureRecord*> records;
    uint64_t feedback[kWords];
    int source = 0;
};

void BM_StreamingRecordPass(benchmark::State& state)
{
    StreamingBench bench;
    for (auto _ : state) {
        bench.manager.BeginFrameFeedback(bench.feedback);
        bench.manager.WaitForPass();
    }
    state.SetItemsProcessed(state.iterations() * TiledStreamingManager::kRecordCount);
}
BENCHMARK(BM_StreamingRecordPass);

void BM_BareBitSetScan(benchmark::State& state)
{
    StreamingBench bench;
    uint64_t freeBits[kWords] = {};
    uint64_t released[kWords] = {};
    uint64_t controlled[kWords];
    for (uint64_t& word : controlled)
        word = ~uint64_t{0};
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t w = 0; w < kWords; ++w) {
            const uint64_t existing = ~freeBits[w] & ~released[w];
            const uint64_t wanted = bench.feedback[w] & controlled[w];
            for (uint64_t bits = existing; bits != 0; bits &= bits - 1) {
                const uint32_t bit = static_cast<uint32_t>(std::countr_zero(bits));
                sum += bench.records[w * 64 + bit]->State() + (wanted >> bit & 1);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * TiledStreamingManager::kRecordCount);
}
BENCHMARK(BM_BareBitSetScan);

}  // namespace

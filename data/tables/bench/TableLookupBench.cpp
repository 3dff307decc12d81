// Row lookups by id: 10 million lookups over a table of 4096 rows, through the binary search,
// the direct id array and the dense position path.
#include "data/tables/DataTable.h"
#include "tools/content/TableWriter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Fixture
{
    std::vector<uint8_t> bytes;
    DataTable table;
    std::vector<uint32_t> ids;

    Fixture(int32_t tableId, bool dense, uint32_t step)
    {
        TableWriter writer(1);
        writer.SetDense(dense);
        for (uint32_t i = 0; i < 4096; ++i)
            writer.AddRow({1000 + i * step}, TableWriter::Record({0, i}));
        bytes = writer.Build();
        table.m_id = tableId;
        table.Build(bytes.data(), bytes.size());
        std::mt19937 random(7);
        for (int i = 0; i < 1 << 16; ++i)
            ids.push_back(1000 + (random() % 4096) * step);
    }
    ~Fixture() { table.ReleaseArrays(); }
};

void Lookups(benchmark::State& state, int32_t tableId, bool dense, uint32_t step)
{
    Fixture f(tableId, dense, step);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int i = 0; i < 10'000'000; ++i) {
            const DataRow* row = f.table.FindRow(f.ids[i & 0xFFFF]);
            sum += reinterpret_cast<uintptr_t>(row);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10'000'000);
}

void BM_FindRowBinarySearch(benchmark::State& state) { Lookups(state, 1, false, 3); }
void BM_FindRowDirectArray(benchmark::State& state) { Lookups(state, 370, false, 3); }
void BM_FindRowDense(benchmark::State& state) { Lookups(state, 1, true, 1); }

} // namespace

BENCHMARK(BM_FindRowBinarySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRowDirectArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRowDense)->Unit(benchmark::kMillisecond);

// Seeds of fuzz_smoke_light: a block of three records, and damaged ones (no records, a huge
// count, the array past the end, a path offset past the end, a path without its end, a cut block).
#include "tools/content/SmokeLightWriter.h"
#include "tools/fuzz/SeedFolder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Patch(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

}  // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    SmokeLightWriter writer;
    writer.records.resize(3);
    writer.records[1].effectPath = "fx/torch_smoke.efx";
    const std::vector<uint8_t> whole = writer.Build();
    seeds.Add("three-records", whole);

    SmokeLightWriter empty;
    seeds.Add("no-records", empty.Build());

    std::vector<uint8_t> count = whole;
    Patch(count, 28, 1 << 30);
    seeds.Add("count-huge", count);

    std::vector<uint8_t> array = whole;
    Patch(array, 24, int32_t(whole.size()));
    seeds.Add("array-past-end", array);

    std::vector<uint8_t> path = whole;
    Patch(path, SmokeLightWriter::RecordOffset(2) + 76, 1 << 20);
    seeds.Add("path-past-end", path);

    std::vector<uint8_t> open = whole;
    open.back() = 'x';
    seeds.Add("path-without-end", open);

    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    seeds.Add("cut", cut);
    return seeds.Finish();
}

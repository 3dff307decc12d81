// Seeds of fuzz_magic_dependencies: files with each record kind, a negative header, more entries
// than a list keeps, entries sharing a record, and files cut inside the header, the entry table
// and the records, each with an empty and a nearly full list.
#include <string>
#include <vector>

#include "tools/content/DependencyFileWriter.h"
#include "tools/fuzz/SeedFolder.h"

namespace {

std::vector<uint8_t> DependencySeed(uint8_t already, const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> bytes{already};
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    DependencyFileWriter empty;
    seeds.Add("empty", DependencySeed(0, empty.Build()));

    DependencyFileWriter kinds;
    kinds.records = {{1, 7}, {2, 500}, {3, 9}, {2, 0xFF000001u}};
    const std::vector<uint8_t> bytes = kinds.Build();
    seeds.Add("kinds", DependencySeed(0, bytes));
    seeds.Add("kinds-nearly-full", DependencySeed(30, bytes));

    DependencyFileWriter none = kinds;
    none.header = -1;
    seeds.Add("no-list", DependencySeed(0, none.Build()));

    DependencyFileWriter many;
    for (uint32_t i = 0; i < 40; ++i) {
        many.records.push_back({2, 100 + i});
    }
    seeds.Add("many", DependencySeed(0, many.Build()));

    std::vector<uint8_t> shared = bytes;
    shared[8 + 12 * 3 + 4] = 12 * 3;  // the last entry points back at the first record
    seeds.Add("shared-record", DependencySeed(0, shared));

    for (size_t cut : {size_t{3}, size_t{6}, size_t{20}, bytes.size() - 5}) {
        seeds.Add("cut-" + std::to_string(cut),
                  DependencySeed(1, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))));
    }
    return seeds.Finish();
}

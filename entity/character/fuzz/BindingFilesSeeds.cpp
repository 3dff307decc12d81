// Seeds of fuzz_binding_files: locator files of whole and cut records and timeline lists with
// true, too large and negative counts, behind the byte that picks the kind.
#include "tools/fuzz/SeedFolder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> LocatorFile(uint32_t records, size_t extra)
{
    std::vector<uint8_t> bytes{0};
    for (uint32_t i = 0; i < records; ++i) {
        std::vector<uint8_t> record(64, 0);
        const uint32_t id = 1000 + i;
        const int32_t nameAt = 40;
        std::memcpy(record.data(), &id, 4);
        std::memcpy(record.data() + 4, &nameAt, 4);
        std::memcpy(record.data() + nameAt, "n_point", 8);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.resize(bytes.size() + extra, 0x41);
    return bytes;
}

std::vector<uint8_t> TimelineList(int32_t count, uint32_t slots)
{
    std::vector<uint8_t> bytes(1 + 8 + 128 * slots, 0);
    bytes[0] = 1;
    std::memcpy(bytes.data() + 5, &count, 4);
    for (uint32_t i = 0; i < slots; ++i) {
        const std::string name = "chara/c0012/timeline/t" + std::to_string(i) + ".anmb";
        std::memcpy(bytes.data() + 9 + 128 * i, name.c_str(), name.size() + 1);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    seeds.Add("locators-3", LocatorFile(3, 0));
    seeds.Add("locators-cut", LocatorFile(2, 40));
    seeds.Add("timelines-2", TimelineList(2, 2));
    seeds.Add("timelines-over", TimelineList(1000, 2));
    seeds.Add("timelines-negative", TimelineList(-5, 1));
    return seeds.Finish();
}

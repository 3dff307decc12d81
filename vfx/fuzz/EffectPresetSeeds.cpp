// Seeds of fuzz_effect_presets: preset blocks with whole entries, an entry whose path leaves the
// block, a count past the block and a text without its terminator.
#include "tools/fuzz/SeedFolder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

size_t AppendText(std::vector<uint8_t>& bytes, const std::string& text)
{
    const size_t reference = bytes.size();
    bytes.resize(bytes.size() + 8, 0);
    Put32(bytes, reference + 4, 8);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return reference;
}

std::vector<uint8_t> Block(uint32_t entries, int32_t statedCount)
{
    std::vector<uint8_t> bytes(8 + entries * 32, 0);
    Put32(bytes, 0, 8);
    Put32(bytes, 4, statedCount);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t at = 8 + i * 32;
        Put32(bytes, at, static_cast<int32_t>(1000 + i));
        bytes[at + 20] = static_cast<uint8_t>(i);
        Put32(bytes, at + 8, static_cast<int32_t>(AppendText(bytes, "vfx/e" + std::to_string(i) + ".eff") - at));
        Put32(bytes, at + 24, static_cast<int32_t>(AppendText(bytes, "sound/s.bnk") - at));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    seeds.Add("presets-3", Block(3, 3));
    seeds.Add("presets-over", Block(2, 1000));
    std::vector<uint8_t> far = Block(2, 2);
    Put32(far, 8 + 8, 0x7ffffff0);
    seeds.Add("presets-far", far);
    std::vector<uint8_t> open = Block(1, 1);
    open.pop_back();
    seeds.Add("presets-open", open);
    return seeds.Finish();
}

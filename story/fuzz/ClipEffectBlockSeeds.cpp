// Seeds of fuzz_clip_effect_block: blocks with and without parameter entries and extra
// settings, each spawn mode and end flag, and blocks cut short inside their texts and entries.
#include <string>
#include <vector>

#include "tools/content/ClipEffectBlockWriter.h"
#include "tools/fuzz/SeedFolder.h"

namespace {

std::vector<uint8_t> Seed(uint8_t choice, const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> bytes{choice};
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    ClipEffectBlockWriter empty;
    seeds.Add("empty", Seed(0, empty.Build()));
    ClipEffectBlockWriter full;
    full.flags = 5;
    full.endGroup = 4;
    full.heldGroup = 5;
    full.busyGroup = 6;
    full.seed = 7;
    full.path = "effects/spark";
    full.name = "spark";
    full.parameters.resize(2);
    full.parameters[1].enabled = 0;
    full.settings.resize(2);
    full.settings[0].kind = 1;
    full.settings[0].hasColour = 1;
    full.settings[1].kind = 4;
    const std::vector<uint8_t> bytes = full.Build();
    for (uint8_t choice = 0; choice < 32; choice += 5)
        seeds.Add("full-" + std::to_string(choice), Seed(choice, bytes));
    for (size_t cut : {size_t{20}, size_t{48}, size_t{100}, bytes.size() - 3})
        seeds.Add("cut-" + std::to_string(cut), Seed(2, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))));
    return seeds.Finish();
}

// Seeds of fuzz_pack: packs from the project's writer with members of every storage kind and
// compression, a scrambled one, an empty one and one with a listed-only member, each both as a
// mounted pack (mode byte 0) and as the patch pack over the target's base pack (mode byte 1).
#include "tools/content/PackWriter.h"
#include "tools/fuzz/SeedFolder.h"

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return bytes;
}

void AddBoth(SeedFolder& seeds, const std::string& name, const PackWriter& writer)
{
    const std::vector<uint8_t> pack = writer.Build();
    for (uint8_t mode : {0, 1}) {
        std::vector<uint8_t> seed{mode};
        seed.insert(seed.end(), pack.begin(), pack.end());
        seeds.Add(name + (mode ? "-patch" : "-mount"), seed);
    }
}

} // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);

    PackWriter every("chara");
    every.AddStored("a.bin", Pattern(40, 1));
    every.AddCompressed("b.bin", Pattern(5000, 2));
    every.AddBlocks("d.bin", Pattern(0x12000, 3), 0, false);
    every.AddBlocks("e.bin", Pattern(0x12000, 4), 1, true);
    every.AddToChunk("f.bin", Pattern(300, 5));
    every.AddToChunk("g.bin", Pattern(700, 6));
    every.EndChunk();
    every.AddToChunk("h.bin", Pattern(90, 7));
    every.AddListedOnly("i.bin");
    AddBoth(seeds, "every-kind", every);

    PackWriter scrambled("chara");
    scrambled.SetScrambled(true);
    scrambled.AddStored("a.bin", Pattern(20, 8));
    scrambled.AddCompressed("z.bin", Pattern(100, 9));
    AddBoth(seeds, "scrambled", scrambled);

    AddBoth(seeds, "empty", PackWriter("chara"));

    PackWriter noPrefix;
    noPrefix.AddStored("top.bin", Pattern(10, 10));
    AddBoth(seeds, "no-prefix", noPrefix);
    return seeds.Finish();
}

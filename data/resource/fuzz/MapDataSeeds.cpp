// Seeds of fuzz_mapdata: files of each map-data kind from the project's writer, behind the
// byte that picks the kind.
#include "tools/content/MapDataWriter.h"
#include "tools/fuzz/SeedFolder.h"

#include <string>
#include <vector>

namespace {

void AddKind(SeedFolder& seeds, const std::string& name, uint8_t kind, const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> seed{kind};
    seed.insert(seed.end(), file.begin(), file.end());
    seeds.Add(name, seed);
}

std::vector<uint8_t> Records(size_t count)
{
    std::vector<uint8_t> bytes(count * 24);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 3);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);

    EpbFileContent epb;
    epb.arrays[0] = Records(2);
    epb.arrays[3] = Records(1);
    epb.blockA = {1, 2, 3};
    epb.blockC = {4, 5};
    epb.named = {{7, 2, "chara/ch0001"}, {9, 4, "obj/o"}};
    AddKind(seeds, "epb-full", 0, WriteEpbFile(epb));
    epb.version = 0x20210909;
    AddKind(seeds, "epb-old", 0, WriteEpbFile(epb));
    AddKind(seeds, "epb-empty", 0, WriteEpbFile(EpbFileContent{}));

    MergeGridFileContent grid;
    grid.width = 128;
    grid.depth = 64;
    grid.cellSize = 16;
    grid.sortedKeys = {1, 5, 9};
    grid.names = {"mergegrid/a", "mergegrid/b"};
    grid.keyPairs = {{1, 2, 3, 4}};
    grid.section1 = {1};
    grid.section2 = {2};
    AddKind(seeds, "mgb", 1, WriteMergeGridFile(grid));
    AddKind(seeds, "veb", 2, WriteVebFile({"ev/a", "ev/bb"}));
    AddKind(seeds, "vglb", 3, WriteVglbFile(0x20190208, 12));
    AddKind(seeds, "emcb", 4, WriteEmcbFile(16));
    return seeds.Finish();
}

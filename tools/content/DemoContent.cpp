#include "tools/content/DemoContent.h"

#include "data/resource/ResourceManager.h"
#include "tools/content/PackWriter.h"
#include "tools/content/RootListWriter.h"
#include "tools/content/TableWriter.h"

#include <cstring>

namespace {

std::vector<uint8_t> Text(const char* text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

} // namespace

bool WriteDemoContent(const std::string& dataFolder)
{
    // The tables: a one-key item table, a two-key table of equipment slots and a three-key
    // table of spawn groups. Every row's first field is its content tag (0: always present).
    RootListWriter rootList;
    rootList.AddComment(" demo tables");
    rootList.AddTable("items", 95);
    rootList.AddTable("equip", 370);
    rootList.AddTable("spawn", 12);

    TableWriter items(1);
    for (uint32_t id = 1; id <= 16; ++id)
        items.AddRow({id}, TableWriter::Record({0, id * 100, id % 3}));
    TableWriter equip(2);
    for (uint32_t id = 1; id <= 4; ++id)
        for (uint32_t slot = 0; slot < 3; ++slot)
            equip.AddRow({id, slot}, TableWriter::Record({0, id * 10 + slot}));
    TableWriter spawn(3);
    spawn.AddRow({1, 0, 1}, TableWriter::Record({0, 5}));
    spawn.AddRow({1, 0, 2}, TableWriter::Record({0, 6}));
    spawn.AddRow({2, 1, 1}, TableWriter::Record({10040, 7}));

    PackWriter tables("dtbx");
    tables.AddStored("root.dtbl", rootList.Build());
    tables.AddStored("items.dtbx", items.Build());
    tables.AddCompressed("equip.dtbx", equip.Build());
    tables.AddStored("spawn.dtbx", spawn.Build());
    if (!tables.WriteFile(dataFolder + "/0000.pac"))
        return false;

    // The patch pack of the first pack: a newer item table wins over the base pack's.
    TableWriter patchedItems(1);
    for (uint32_t id = 1; id <= 20; ++id)
        patchedItems.AddRow({id}, TableWriter::Record({0, id * 100 + 1, id % 3}));
    PackWriter patch("dtbx");
    patch.AddStored("items.dtbx", patchedItems.Build());
    if (!patch.WriteFile(dataFolder + "/0000.diff.pac"))
        return false;

    // A system pack with compressed members: one stream, blocks and a shared chunk.
    PackWriter system("system");
    system.AddCompressed("about.txt", Text("TORVALE demo content\n"));
    system.AddBlocks("blocks.bin", std::vector<uint8_t>(0x18000, 0x5A));
    system.AddToChunk("chunk/a.txt", Text("first member of a shared chunk\n"));
    system.AddToChunk("chunk/b.txt", Text("second member of a shared chunk\n"));
    system.EndChunk();
    if (!system.WriteFile(dataFolder + "/0001.pac"))
        return false;

    // Every other pack of the mount order exists, empty, under a folder of its own.
    uint32_t count = 0;
    const char* const* packs = ResourceManager::PackList(false, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = packs[i];
        if (name == "0000.pac" || name == "0001.pac")
            continue;
        PackWriter empty("pack" + name.substr(0, 4));
        if (!empty.WriteFile(dataFolder + "/" + name))
            return false;
    }
    return true;
}

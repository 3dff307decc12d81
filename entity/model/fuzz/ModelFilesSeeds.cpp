// Seeds of fuzz_model_files: model sets and extension blocks from the project's writers, behind
// the byte that picks the parser.
#include <string>
#include <vector>

#include "tools/content/ModelExtensionWriter.h"
#include "tools/content/ModelSetWriter.h"
#include "tools/fuzz/SeedFolder.h"

namespace {

void AddSeed(SeedFolder& seeds, const std::string& name, uint8_t parser, const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> seed{parser};
    seed.insert(seed.end(), file.begin(), file.end());
    seeds.Add(name, seed);
}

ModelSetWriter::Node MakeSeedNode(int32_t kind, int32_t id, const char* path, const char* attach)
{
    ModelSetWriter::Node node;
    node.kind = kind;
    node.id = id;
    node.path = path;
    node.parentAttach = attach;
    return node;
}

}  // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);

    AddSeed(seeds, "set-empty", 0, ModelSetWriter().Build());

    ModelSetWriter full;
    ModelSetWriter::Node model = MakeSeedNode(1001, 1, "chara/c0001/body.mdl", "");
    model.translation[1] = 1.5;
    model.children.push_back(MakeSeedNode(1006, 2, "chara/c0001/a.pcb", "j_hand"));
    ModelSetWriter::Node effect = MakeSeedNode(1019, 3, "vfx/a.efx", "j_head");
    effect.soundBank = "sound/a.sab";
    model.children.push_back(effect);
    model.children.push_back(MakeSeedNode(2001, 4, "chara/c0001/cape.mdl", ""));
    ModelSetWriter::Node box = MakeSeedNode(2004, 5, "", "");
    box.subKind = 118;
    box.shape = {1, {1.0f, 0.5f, 2.0f}};
    model.children.push_back(box);
    ModelSetWriter::Node motion = MakeSeedNode(2818, 6, "", "");
    motion.extraRecord.assign(32, 0);
    motion.extraRecord[0] = 1;
    model.children.push_back(motion);
    ModelSetWriter::Node locator = MakeSeedNode(3012, 7, "", "");
    locator.value = 1011;
    model.children.push_back(locator);
    full.roots.push_back(model);
    ModelSetWriter::Timeline timeline;
    timeline.items.push_back({2002, 1});
    timeline.clips.push_back({2008, 0, 30, 0, "vfx/b.efx", "sound/b.sab", "j_foot"});
    timeline.clips.push_back({2023, 0, 30, 0, "chara/c0001/a.anmb", {}, {}});
    timeline.clips.push_back({2020, 0, 30, 0, {}, {}, {}});
    full.timelines.push_back(timeline);
    full.skeletonFile = "chara/c0001/set.sklb";
    full.bindings.push_back({1, "j_root", 1});
    full.keyedRecords.push_back({5, {}});
    full.keyedRecords.push_back({5, {}});
    AddSeed(seeds, "set-full", 0, full.Build());

    ModelExtensionWriter physics;
    ModelExtensionWriter::Section section;
    section.type = 1;
    section.physics.layers = {1, 3, 6, 15, 21};
    section.physics.dependencyKind = 1009;
    section.physics.dependencyPath = "chara/dep.skl";
    section.physics.skeletonKind = 1007;
    section.physics.skeletonPath = "chara/body.skl";
    section.physics.collision.assign(32, 1);
    section.physics.ikCollision.assign(16, 2);
    section.physics.motion.assign(24, 3);
    physics.sections.push_back(section);
    ModelExtensionWriter::Section body;
    body.type = 2;
    body.bodyCollision.assign(16, 4);
    physics.sections.push_back(body);
    ModelExtensionWriter::Section records;
    records.type = 9;
    records.records.push_back({"first", {1, 2, 3, 4, 5, 6}, 7});
    physics.sections.push_back(records);
    AddSeed(seeds, "mcex-full", 1, physics.Build());
    AddSeed(seeds, "mcex-empty", 1, ModelExtensionWriter().Build());

    return seeds.Finish();
}

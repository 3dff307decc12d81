#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "entity/model/ModelSetRecords.h"
#include "entity/model/ModelSetResource.h"
#include "entity/model/tests/ModelTestKinds.h"
#include "platform/memory/AllocatorRef.h"
#include "tools/content/ModelSetWriter.h"

namespace {

using namespace model_test;
using Node = ModelSetWriter::Node;

Node MakeNode(int32_t kind, int32_t id, std::string path = {}, std::string attach = {})
{
    Node node;
    node.kind = kind;
    node.id = id;
    node.path = std::move(path);
    node.parentAttach = std::move(attach);
    return node;
}

class ModelSetResourceTest : public ModelFixture {
protected:
    void TearDown() override
    {
        for (Resource* r : held) {
            r->Release();
        }
        held.clear();
        ModelFixture::TearDown();
    }

    // Loads the bytes as a model set (memory load: its requests block); null when it failed.
    ModelSetResource* Load(const std::vector<uint8_t>& bytes, const char* path = "chara/c0001/set.ssb")
    {
        Resource* resource = manager->LoadFromMemory(path, bytes.data(), bytes.size());
        if (resource == nullptr) {
            return nullptr;
        }
        held.push_back(resource);
        return static_cast<ModelSetResource*>(resource);
    }
    // The resource that a fresh model set fails with (null when it loads).
    Result LoadFailure(const std::vector<uint8_t>& bytes)
    {
        auto* set = new ModelSetResource();
        set->SetPath("chara/fail.ssb");
        const Result result = set->LoadFromMemoryNow(bytes.data(), bytes.size());
        const int32_t state = set->GetResultState();
        set->Release();
        return state == Resource::kResultLoaded ? 0 : result;
    }

    std::vector<Resource*> held;
};

TEST_F(ModelSetResourceTest, LoadsEveryNamedFileAndFillsTheNodeSlots)
{
    ModelSetWriter writer;
    Node model = MakeNode(1001, 1, "chara/c0001/body.mdl");
    model.children.push_back(MakeNode(1006, 2, "chara/c0001/shape.pcb", "j_hand"));
    model.children.push_back(MakeNode(1006, 3, "chara/c0001/shape2.pcb", "j_hand"));
    Node effect = MakeNode(1019, 4, "vfx/fire.efx", "j_head");
    effect.soundBank = "sound/fire.sab";
    model.children.push_back(effect);
    Node render = MakeNode(2001, 5, "chara/c0001/cape.mdl");
    model.children.push_back(render);
    Node locator = MakeNode(3012, 6);
    locator.value = 1011;
    model.children.push_back(locator);
    writer.roots.push_back(model);
    writer.skeletonFile = "chara/c0001/set.sklb";
    writer.bindings.push_back({1, "j_root", 1});

    ModelSetResource* set = Load(writer.Build());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetResultState(), Resource::kResultLoaded);
    // body, two shapes, effect and its bank, the cape: all loaded before the load returned.
    ASSERT_EQ(set->GetDependencies().size(), 6u);
    for (Resource* dependency : set->GetDependencies()) {
        EXPECT_EQ(dependency->GetLoadState(), Resource::kLoadFinished) << dependency->GetPath();
    }
    ASSERT_NE(set->GetSkeletonBindingFile(), nullptr);
    EXPECT_STREQ(set->GetSkeletonBindingFile()->GetPath(), "chara/c0001/set.sklb");

    const uint8_t* root = set->GetRoot(0);
    EXPECT_STREQ(model_set::NodeResource(root)->GetPath(), "chara/c0001/body.mdl");
    EXPECT_EQ(ModelSetResource::GetAttachNameCount(root), 2u) << "j_hand counts once";
    const uint8_t* cape = model_set::Child(root, 3);
    EXPECT_STREQ(static_cast<Resource*>(model_set::ReadSlot(model_set::Block(cape, 132) + 16))->GetPath(),
                 "chara/c0001/cape.mdl");
    EXPECT_EQ(set->GetNodeCount(), 6u);
    EXPECT_EQ(set->GetModelNodeCount(), 1u);
    EXPECT_EQ(set->GetEffectNodeCount(), 1u);
    EXPECT_EQ(set->GetAttachedRenderModelCount(), 1u);
    EXPECT_NE(set->GetBuildFlags() & ModelSetResource::kBuildLocator1011, 0u);

    const ComponentMask& required = set->GetRequiredMask();
    for (ComponentTypeIndex type : {56u, 3u, 7u, 6u, 15u, 41u}) {
        EXPECT_TRUE(required.Test(type)) << type;
    }
    EXPECT_FALSE(set->GetCreationMask().Test(7));
    EXPECT_TRUE(set->GetCreationMask().Test(3));
}

TEST_F(ModelSetResourceTest, BuildFlagsFollowTheNodesAndTimelines)
{
    const uint32_t kept = ModelSetResource::kBuildStatic | ModelSetResource::kBuildPlain;
    const uint32_t moving = ModelSetResource::kBuildAnimated | ModelSetResource::kBuildUpdate | ModelSetResource::kBuildLateUpdate;
    struct Case {
        const char* name;
        std::vector<Node> roots;
        std::vector<ModelSetWriter::Timeline> timelines;
        uint32_t expected;
    };
    ModelSetWriter::Timeline empty;
    ModelSetWriter::Timeline animated;
    animated.clips.push_back({2023, 0, 30, 0, "chara/c0001/a.anmb", {}, {}});
    ModelSetWriter::Timeline played;
    played.clips.push_back({2001, 0, 30, 0, "chara/c0001/b.anmb", {}, {}});
    ModelSetWriter::Timeline glass;
    glass.items.push_back({2002, 9});
    glass.clips.push_back({2020, 0, 30, 0, {}, {}, {}});
    Node motion = MakeNode(2818, 7);
    motion.extraRecord.assign(32, 0);
    motion.extraRecord[0] = 1;
    const std::vector<Node> quiet = {MakeNode(1006, 1, "a.pcb"), MakeNode(1031, 2), MakeNode(2002, 3),
                                     MakeNode(5003, 4), MakeNode(5004, 5), MakeNode(5005, 6)};
    const std::vector<Case> cases = {
        {"quiet kinds keep 0x01 and 0x10", quiet, {}, kept},
        {"any timeline clears 0x10", quiet, {empty}, ModelSetResource::kBuildStatic},
        {"an attach name clears 0x10", {MakeNode(1006, 1, "a.pcb", "j_a")}, {}, ModelSetResource::kBuildStatic},
        {"another kind clears 0x10", {MakeNode(1026, 1, "a.efx")}, {}, ModelSetResource::kBuildStatic},
        {"clip 2023", quiet, {animated}, moving},
        {"clip 2001", quiet, {played}, ModelSetResource::kBuildUpdate | ModelSetResource::kBuildLateUpdate},
        {"clip 2020 on a glass model", {MakeNode(1001, 9, "a/glass.mdl")}, {glass},
         ModelSetResource::kBuildUpdate | ModelSetResource::kBuildLateUpdate},
        {"clip 2020 on a plain model", {MakeNode(1001, 9, "a/plain.mdl")}, {glass}, ModelSetResource::kBuildStatic},
        {"clip 2020 naming no node", {MakeNode(1001, 8, "a/glass.mdl")}, {glass}, ModelSetResource::kBuildStatic},
        {"a motion record", {motion}, {}, moving},
    };
    for (const Case& c : cases) {
        ModelSetWriter writer;
        writer.roots = c.roots;
        writer.timelines = c.timelines;
        const std::string path = std::string("flags/") + std::to_string(&c - cases.data()) + ".ssb";
        ModelSetResource* set = Load(writer.Build(), path.c_str());
        ASSERT_NE(set, nullptr) << c.name;
        EXPECT_EQ(set->GetBuildFlags(), c.expected) << c.name;
    }
}

TEST_F(ModelSetResourceTest, ClipAttachNamesJoinTheirModelNodesNames)
{
    ModelSetWriter writer;
    Node model = MakeNode(1001, 11, "chara/c0001/body.mdl");
    model.children.push_back(MakeNode(1019, 12, "vfx/a.efx", "j_hand"));
    writer.roots.push_back(model);
    ModelSetWriter::Timeline timeline;
    timeline.items.push_back({2002, 11});
    timeline.items.push_back({2002, 99});
    timeline.clips.push_back({2008, 0, 10, 0, "vfx/b.efx", {}, "j_hand"});
    timeline.clips.push_back({2009, 0, 10, 0, "vfx/c.efx", {}, "j_foot"});
    timeline.clips.push_back({2008, 0, 10, 1, "vfx/d.efx", {}, "j_other"});
    writer.timelines.push_back(timeline);
    ModelSetResource* set = Load(writer.Build());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(ModelSetResource::GetAttachNameCount(set->GetRoot(0)), 2u) << "j_hand once, j_foot; not the other node's";
    EXPECT_TRUE(set->GetRequiredMask().Test(ModelSetResource::kTypeEffect));
}

TEST_F(ModelSetResourceTest, AFullAttachTableStopsTheCountAt256)
{
    ModelSetWriter writer;
    Node model = MakeNode(1001, 1, "chara/c0001/body.mdl");
    for (int32_t i = 0; i < 300; ++i) {
        model.children.push_back(MakeNode(2002, 100 + i, {}, "j_" + std::to_string(i)));
    }
    writer.roots.push_back(model);
    ModelSetResource* set = Load(writer.Build());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(ModelSetResource::GetAttachNameCount(set->GetRoot(0)), 256u);
}

TEST_F(ModelSetResourceTest, ModelNodesGetModelSpaceTransformsEvenWithoutTheirModel)
{
    ModelSetWriter writer;
    Node parent = MakeNode(1001, 1, "chara/c0001/missing.mdl");
    parent.translation[0] = 1.0;
    parent.translation[1] = 2.0;
    parent.translation[2] = 3.0;
    parent.rotation[1] = 0.5f;
    Node child = MakeNode(1001, 2, "chara/c0001/arm.mdl");
    child.translation[0] = 1.0;
    child.scale = 2.0f;
    parent.children.push_back(child);
    writer.roots.push_back(parent);
    ModelSetResource* set = Load(writer.Build());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetTransformCount(), 2u);

    const uint8_t* root = set->GetRoot(0);
    EXPECT_EQ(model_set::NodeResource(root), nullptr) << "the model did not load";
    const auto* first = static_cast<const float*>(model_set::ReadSlot(model_set::Block(root, 92) + 24));
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first[0], 1.0f);
    EXPECT_FLOAT_EQ(first[1], 2.0f);
    EXPECT_FLOAT_EQ(first[2], 3.0f);
    EXPECT_NEAR(first[4], 0.5f, 1e-5f);
    const auto* second = static_cast<const float*>(model_set::ReadSlot(model_set::Block(model_set::Child(root, 0), 92) + 24));
    ASSERT_EQ(second, first + 7);
    // The turn about y takes the child's x offset of 1 to (cos, 0, -sin).
    EXPECT_NEAR(second[0], 1.0f + std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(second[1], 2.0f, 1e-5f);
    EXPECT_NEAR(second[2], 3.0f - std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(second[6], 2.0f, 1e-5f);
}

TEST_F(ModelSetResourceTest, SharedModelsFormInstancingGroupsInTreeOrder)
{
    ModelSetWriter writer;
    Node root = MakeNode(1001, 1, "a/shared1.mdl");
    root.children.push_back(MakeNode(1001, 2, "a/shared2.mdl"));
    root.children.push_back(MakeNode(1001, 3, "a/shared1.mdl"));
    root.children.push_back(MakeNode(1001, 4, "a/own.mdl"));
    writer.roots.push_back(root);
    ModelSetResource* set = Load(writer.Build());
    ASSERT_NE(set, nullptr);
    const auto& groups = set->GetInstancingGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_STREQ(groups[0].model->GetPath(), "a/shared1.mdl");
    ASSERT_EQ(groups[0].nodes.size(), 2u);
    EXPECT_EQ(model_set::Id(groups[0].nodes[1]), 3);
    EXPECT_EQ(groups[1].nodes.size(), 1u);
}

TEST_F(ModelSetResourceTest, KeyedRecordsAreFoundByKeyAndTheFirstOfARepeatWins)
{
    ModelSetWriter writer;
    ModelSetWriter::KeyedRecord a;
    a.key = 5;
    a.rest[0] = 1;
    ModelSetWriter::KeyedRecord b = a;
    b.rest[0] = 2;
    ModelSetWriter::KeyedRecord c;
    c.key = -3;
    writer.keyedRecords = {a, b, c};
    ModelSetResource* set = Load(writer.Build());
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->FindKeyedRecord(5), nullptr);
    EXPECT_EQ(set->FindKeyedRecord(5)[4], 1);
    EXPECT_NE(set->FindKeyedRecord(-3), nullptr);
    EXPECT_EQ(set->FindKeyedRecord(6), nullptr);

    ModelSetResource* none = Load(ModelSetWriter().Build(), "chara/none.ssb");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->FindKeyedRecord(0), nullptr);
}

TEST_F(ModelSetResourceTest, NodeObjectTotalsCountLightKindsOnlyWithoutOptions)
{
    ModelSetWriter writer;
    Node root = MakeNode(1001, 1, "a/body.mdl");
    root.children.push_back(MakeNode(2002, 2, {}, "j_a"));
    root.children.push_back(MakeNode(1026, 3, "a/x.efx"));
    writer.roots.push_back(root);
    ModelSetResource* set = Load(writer.Build());
    ASSERT_NE(set, nullptr);
    EXPECT_GT(set->GetNodeObjectTotal(false, false), set->GetNodeObjectTotal(true, false));
    EXPECT_EQ(set->GetNodeObjectTotal(true, false), set->GetNodeObjectTotal(false, true));
    EXPECT_EQ(set->GetNodeObjectTotal(true, true), set->GetNodeObjectTotal(true, false));
}

// A block that lies outside the file, a table that leads back to an ancestor, a tree deeper
// than 256 levels: the load fails with its code and nothing is written outside the file.
TEST_F(ModelSetResourceTest, FilesThatPointOutsideThemselvesFailTheirLoad)
{
    ModelSetWriter writer;
    Node root = MakeNode(1001, 1, "a/body.mdl");
    root.children.push_back(MakeNode(1019, 2, "vfx/a.efx", "j_a"));
    writer.roots.push_back(root);
    ModelSetWriter::Timeline timeline;
    timeline.items.push_back({2002, 1});
    timeline.clips.push_back({2008, 0, 10, 0, "vfx/b.efx", {}, "j_b"});
    writer.timelines.push_back(timeline);
    writer.skeletonFile = "a/set.sklb";
    const std::vector<uint8_t> good = writer.Build();
    ASSERT_EQ(LoadFailure(good), 0);

    // Every cut of the file fails cleanly.
    for (size_t size = 1; size < good.size(); size += 7) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(LoadFailure(cut), kResultModelSetBadFile) << size;
    }
    auto patched = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const int32_t rootTable = model_set::I32(good.data());
    const int32_t rootNode = rootTable + model_set::I32(good.data() + rootTable);
    const int32_t childTable = rootNode + model_set::I32(good.data() + rootNode + 48);
    EXPECT_EQ(LoadFailure(patched(4, 1 << 28)), kResultModelSetBadFile) << "root count";
    EXPECT_EQ(LoadFailure(patched(static_cast<size_t>(rootNode) + 92, 1 << 20)), kResultModelSetBadFile) << "model block";
    EXPECT_EQ(LoadFailure(patched(static_cast<size_t>(childTable), rootNode - childTable)), kResultModelSetBadFile)
        << "a child table leading back to its parent";
    EXPECT_EQ(LoadFailure(patched(static_cast<size_t>(rootNode) + 52, -1)), kResultModelSetBadFile) << "child count";
    EXPECT_EQ(LoadFailure(patched(static_cast<size_t>(rootNode) + 48, 80)), kResultModelSetBadFile)
        << "a child table on the model's resource slot, which the loader overwrites";
    EXPECT_EQ(LoadFailure(patched(16, static_cast<int32_t>(good.size()))), kResultModelSetBadFile) << "binding record";
    const int32_t list = model_set::I32(good.data() + 8);
    const int32_t record = list + model_set::I32(good.data() + list + 4);
    const int32_t clips = record + model_set::I32(good.data() + record + 4);
    EXPECT_EQ(LoadFailure(patched(static_cast<size_t>(clips) + 20, 1)), kResultModelSetBadFile) << "clip item";

    Node deep = MakeNode(2002, 0);
    for (int32_t level = 1; level <= 256; ++level) {
        Node parent = MakeNode(2002, level);
        parent.children.push_back(deep);
        deep = parent;
    }
    ModelSetWriter tall;
    tall.roots.push_back(deep);
    EXPECT_EQ(LoadFailure(tall.Build()), kResultModelSetBadFile) << "257 levels";
    tall.roots[0] = deep.children[0];
    EXPECT_EQ(LoadFailure(tall.Build()), 0) << "256 levels";
}

// Slots the loader does not fill hold the file's own bytes: nothing takes them for pointers.
TEST_F(ModelSetResourceTest, BytesWhereNoSlotIsFilledAreNeverTakenForResources)
{
    ModelSetWriter writer;
    Node root = MakeNode(2002, 9);
    root.children.push_back(MakeNode(2001, 10));
    writer.roots.push_back(root);
    ModelSetWriter::Timeline timeline;
    timeline.items.push_back({2002, 9});
    timeline.clips.push_back({2020, 0, 30, 0, {}, {}, {}});
    writer.timelines.push_back(timeline);
    std::vector<uint8_t> bytes = writer.Build();
    const int32_t rootTable = model_set::I32(bytes.data());
    const uint8_t* rootNode = bytes.data() + rootTable + model_set::I32(bytes.data() + rootTable);
    const uint8_t* cape = model_set::Child(rootNode, 0);
    std::memset(bytes.data() + (rootNode - bytes.data()) + 80, 0xAB, 8);
    std::memset(bytes.data() + (model_set::Block(cape, 132) - bytes.data()) + 16, 0xCD, 8);
    ModelSetResource* set = Load(bytes);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetBuildFlags(), ModelSetResource::kBuildStatic);
    EXPECT_EQ(model_set::NodeResource(set->GetRoot(0)), nullptr);
    EXPECT_EQ(model_set::ReadSlot(model_set::Block(model_set::Child(set->GetRoot(0), 0), 132) + 16), nullptr);
}

class FailingAllocator final : public AllocatorRef {
public:
    void* Allocate(uint64_t, uint64_t, void**) override { return nullptr; }
    void* AllocateDefault(uint64_t, void**) override { return nullptr; }
    void Free(void*, uint64_t) override {}
};

TEST_F(ModelSetResourceTest, ATransformBlockThatCannotBeHadFailsTheDerivedData)
{
    ModelSetWriter writer;
    writer.roots.push_back(MakeNode(1001, 1, "a/body.mdl"));
    const std::vector<uint8_t> bytes = writer.Build();
    FailingAllocator allocator;
    auto* set = new ModelSetResource(&allocator);
    set->SetPath("a/set.ssb");
    EXPECT_EQ(set->LoadFromMemoryNow(bytes.data(), bytes.size()), 0) << "the steps themselves succeed";
    EXPECT_EQ(set->GetResultState(), Resource::kResultFailed);
    EXPECT_EQ(set->GetLastError(), kResultModelSetNoMemory);
    EXPECT_EQ(set->GetTransforms(), nullptr);
    EXPECT_EQ(model_set::ReadSlot(model_set::Block(set->GetRoot(0), 92) + 24), nullptr);
    set->Release();
}

}  // namespace

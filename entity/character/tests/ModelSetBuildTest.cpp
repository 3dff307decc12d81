#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/resource/ResourceFactory.h"
#include "data/resource/ResourceManager.h"
#include "entity/character/ModelSetBuilder.h"
#include "entity/character/ModelSetComponentManager.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/model/ModelSetNode.h"
#include "entity/model/ModelSetResource.h"
#include "tools/content/ModelSetWriter.h"
#include "tools/content/TableWriter.h"

namespace {

using entity_test::EntityFixture;
using Node = ModelSetWriter::Node;

constexpr int32_t kBuildSet = 81;

Node BuildNodeDesc(int32_t kind, int32_t id, std::vector<Node> children = {})
{
    Node node;
    node.kind = kind;
    node.id = id;
    node.children = std::move(children);
    return node;
}

Node Surface(int32_t id, int32_t interaction)
{
    Node node = BuildNodeDesc(2004, id);
    node.subKind = interaction;
    node.shape.kind = 1;
    node.shape.values[0] = node.shape.values[1] = node.shape.values[2] = 1.0f;
    return node;
}

class ModelSetBuildTest : public EntityFixture {
protected:
    void SetUp() override
    {
        BindComponentClass(55, &ModelSetComponentManager::Create);
        ModelSetComponent::SetBuildFunction(&model_set_build::Build);
        extraTables = {int32_t(ModelSetComponent::kModelSetTable), int32_t(ModelSetComponent::kVariantTable),
                       int32_t(ModelSetComponent::kFileTable)};
        EntityFixture::SetUp();
        ASSERT_EQ(resources->RegisterKind(ResourceFactory::Make(&CreateSsbResource), "ssb"), 0);
        declaring.declare = {g_componentTypeIndex<ModelSetComponent>};
        entity = manager->CreateEntityNow(FreeRequest());
        ASSERT_NE(entity, nullptr);
        modelSet = entity->Get<ModelSetComponent>();
        ASSERT_NE(modelSet, nullptr);
    }
    void TearDown() override
    {
        for (Resource* r : held) {
            r->Release();
        }
        EntityFixture::TearDown();
        ModelSetComponent::SetBuildFunction(nullptr);
        BindComponentClass(55, nullptr);
    }

    Resource* Load(const ModelSetWriter& writer, const char* path)
    {
        const std::vector<uint8_t> bytes = writer.Build();
        Resource* resource = resources->LoadFromMemory(path, bytes.data(), bytes.size());
        if (resource != nullptr) {
            held.push_back(resource);
        }
        return resource;
    }

    Entity* entity = nullptr;
    ModelSetComponent* modelSet = nullptr;
    std::vector<Resource*> held;
};

TEST_F(ModelSetBuildTest, EveryKnownKindMakesItsNodeObjectAndUnknownKindsStillBuildTheirChildren)
{
    ModelSetWriter writer;
    writer.modelSetId = kBuildSet;
    // Kinds whose objects need no loaded resource, an unknown kind 4242 with a child, and two
    // surfaces: interaction id 132 (in the table) and 100 (not in it).
    writer.roots = {BuildNodeDesc(1001, 10, {BuildNodeDesc(3012, 11), BuildNodeDesc(2003, 12)}), BuildNodeDesc(1007, 13),
                    BuildNodeDesc(1012, 14), BuildNodeDesc(1019, 15), BuildNodeDesc(2002, 16), BuildNodeDesc(2007, 17),
                    BuildNodeDesc(2019, 18), BuildNodeDesc(2027, 19), BuildNodeDesc(4242, 20, {BuildNodeDesc(2019, 21)}),
                    Surface(22, 132), Surface(23, 100), BuildNodeDesc(1006, 24), BuildNodeDesc(5005, 25)};
    Resource* file = Load(writer, "set/a.ssb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetResultState(), Resource::kResultLoaded);
    ASSERT_TRUE(modelSet->Build(file, ModelSetBuildOptions{}));
    EXPECT_EQ(modelSet->modelSetId, kBuildSet);
    ASSERT_NE(modelSet->FindNode(0), nullptr) << "the root";
    EXPECT_EQ(modelSet->FindNode(0)->GetKind(), 1015);
    struct Case {
        int32_t id;
        bool made;
    };
    for (const Case& c : {Case{10, true}, {11, true}, {12, true}, {13, true}, {14, true}, {15, true}, {16, true},
                          {17, true}, {18, true}, {19, true}, {20, false}, {21, true}, {22, true}, {23, false},
                          {24, true}, {25, true}}) {
        ModelSetNode* node = modelSet->FindNode(c.id);
        EXPECT_EQ(node != nullptr, c.made) << "node " << c.id;
        if (node != nullptr) {
            EXPECT_EQ(node->GetId(), c.id);
        }
    }
    EXPECT_EQ(modelSet->FindNode(11)->GetParent(), modelSet->FindNode(10));
    EXPECT_EQ(modelSet->FindNode(21)->GetParent(), nullptr) << "below a node that made nothing";
    EXPECT_EQ(modelSet->FindNode(10)->GetParent(), modelSet->FindNode(0));

    // A light build makes no collision or surface objects and marks the others.
    ModelSetBuildOptions light;
    light.lightBuild = true;
    ASSERT_TRUE(modelSet->Build(file, light));
    for (int32_t id : {16, 17, 22, 24, 25}) {
        EXPECT_EQ(modelSet->FindNode(id), nullptr) << id;
    }
    ASSERT_NE(modelSet->FindNode(10), nullptr);
    EXPECT_NE(modelSet->FindNode(10)->GetFlags() & 0x01u, 0u);
}

TEST_F(ModelSetBuildTest, TheInteractionTableListsItsSixteenIds)
{
    int listed = 0;
    for (int32_t id = 0; id < 300; ++id) {
        listed += model_set_build::FindInteraction(id) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(listed, 16);
    EXPECT_EQ(model_set_build::FindInteraction(100), nullptr);
    ASSERT_NE(model_set_build::FindInteraction(203), nullptr);
    EXPECT_EQ(model_set_build::FindInteraction(203)->filterFlag, 2048u);
    EXPECT_EQ(model_set_build::FindInteraction(164)->volumeGroupKind, 49);
}

TEST_F(ModelSetBuildTest, VariantGroupsComeFromTheModelSetRowAndAreAppliedAtOnce)
{
    // The row lists three ids; the component keeps two groups: the first two positions. Position
    // 0's id 5 has no variant row: no group, but the position still counts.
    TableWriter sets(1);
    std::vector<uint8_t> record = TableWriter::Record({0, 0, 0, 0, 0, 28, 3, 5, 6, 7});
    sets.AddRow({uint32_t(kBuildSet)}, record);
    Fill(ModelSetComponent::kModelSetTable, sets);
    TableWriter variants(2);
    for (uint32_t v : {6u, 7u}) {
        variants.AddRow({uint32_t(kBuildSet), v}, TableWriter::Record({0, 0, 0, v == 6 ? 1u : 2u}));
    }
    Fill(ModelSetComponent::kVariantTable, variants);
    ModelSetWriter writer;
    writer.modelSetId = kBuildSet;
    writer.roots = {BuildNodeDesc(2019, 1)};
    writer.timelines.resize(1);
    writer.timelines[0].lengthFrames = 30;
    Resource* file = Load(writer, "set/b.ssb");
    ASSERT_NE(file, nullptr);
    ModelSetBuildOptions options;
    options.applyInitialVariants = true;
    ASSERT_TRUE(modelSet->Build(file, options));
    ASSERT_EQ(modelSet->GetGroupCount(), 1u);
    EXPECT_EQ(modelSet->GetGroup(0)->groupIndex, 1) << "the list position";
    EXPECT_EQ(modelSet->GetGroup(0)->current, 6);
    EXPECT_EQ(modelSet->GetGroup(0)->settled, 1) << "applied at once";
    EXPECT_NE(modelSet->GetTimelineRecord(0), nullptr);
    EXPECT_EQ(modelSet->GetTimelineRecord(1), nullptr);
}

TEST_F(ModelSetBuildTest, BuildingFromAFileIdRefusesBadIds)
{
    TableWriter files(1);
    files.AddRow({9}, TableWriter::Record({0, 0, 0}));
    Fill(ModelSetComponent::kFileTable, files);
    EXPECT_FALSE(modelSet->BuildFromFileId(0, false)) << "id 0";
    EXPECT_FALSE(modelSet->BuildFromFileId(8, false)) << "no row";
    EXPECT_FALSE(modelSet->BuildFromFileId(9, false)) << "no file name";
    EXPECT_EQ(modelSet->modelSetId, 0);
}

TEST_F(ModelSetBuildTest, AFileWhoseChildPointsBackAtItsAncestorNeverLoadsSoNeverBuilds)
{
    ModelSetWriter writer;
    writer.modelSetId = kBuildSet;
    writer.roots = {BuildNodeDesc(2019, 1, {BuildNodeDesc(2019, 2)})};
    std::vector<uint8_t> bytes = writer.Build();
    // The child's table entry is rewritten to point at the root record itself.
    int32_t rootTable = 0;
    std::memcpy(&rootTable, bytes.data(), 4);
    int32_t rootOffset = 0;
    std::memcpy(&rootOffset, bytes.data() + rootTable, 4);
    const int32_t root = rootTable + rootOffset;
    int32_t childTable = 0;
    std::memcpy(&childTable, bytes.data() + root + 48, 4);
    const int32_t back = root - (root + childTable);
    std::memcpy(bytes.data() + root + childTable, &back, 4);
    EXPECT_EQ(ModelSetResource::Validate(bytes.data(), bytes.size()), kResultModelSetBadFile);
    Resource* file = resources->LoadFromMemory("set/loop.ssb", bytes.data(), bytes.size());
    EXPECT_EQ(file, nullptr) << "the load fails";
    EXPECT_FALSE(modelSet->Build(file, ModelSetBuildOptions{}));
    EXPECT_EQ(modelSet->FindNode(1), nullptr);
}

}  // namespace

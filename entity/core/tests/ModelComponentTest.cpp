#include "entity/core/ModelComponent.h"
#include "platform/core/DeltaTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "entity/core/ComponentTypeTable.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/ModelComponentManager.h"
#include "platform/core/ResultLog.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelInstance.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderScene.h"
#include "render/ShadowCasterGroup.h"
#include "render/SharedMaterialRecord.h"
#include "platform/scene/SceneNode.h"
#include "data/resource/ResourceRequestSet.h"

namespace {

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_graphicsParameterManager = &graphics;
        resource = new ModelResource();
        resource->SetLoadState(Resource::kLoadFinished);
        resource->SetResultState(Resource::kResultLoaded);
        for (uint32_t i = 0; i < 40; ++i) {
            resource->nodeNames.push_back("n_node" + std::to_string(i));
        }
    }
    void TearDown() override
    {
        for (auto& component : components) {
            component->Shutdown(component->GetEntity());
        }
        components.clear();
        resource->Release();
        g_graphicsParameterManager = nullptr;
    }
    ModelComponent* Make()
    {
        entities.push_back(std::make_unique<Entity>(EntityId(0x01000000u + entities.size()), 0x01000000u, nullptr));
        components.push_back(std::make_unique<ModelComponent>());
        ModelComponent* model = components.back().get();
        model->SetEntity(entities.back().get());
        model->SetManager(&manager);
        model->Initialize(ComponentBuildContext{entities.back().get(), nullptr, nullptr});
        return model;
    }

    RenderScene scene;
    GraphicsParameterManager graphics;
    ModelComponentManager manager{kComponentTypeTable[2]};
    ModelResource* resource = nullptr;
    std::vector<std::unique_ptr<Entity>> entities;
    std::vector<std::unique_ptr<ModelComponent>> components;
};

using ModelComponentTest = ModelFixture;

TEST_F(ModelComponentTest, NodesAreSwitchedByNameAndNodesPastTheMaskAreLeftAlone)
{
    ModelComponent* model = Make();
    RenderModelComponent* render = model->CreateModel(resource, nullptr, true);
    ASSERT_NE(render, nullptr);
    ModelInstance* instance = render->GetInstance();
    model->SetNodeVisible("n_node3", false);
    EXPECT_EQ(instance->nodeVisibility, ~(1u << 3));
    model->SetNodeVisible("n_nodeX", false);
    EXPECT_EQ(instance->nodeVisibility, ~(1u << 3)) << "a name no model has changes nothing";
    model->SetNodeVisible("n_node35", true);
    EXPECT_EQ(instance->nodeVisibility, ~(1u << 3)) << "node 35 has no bit and must not switch node 3";
    model->SetNodeVisible("n_node3", true);
    EXPECT_EQ(instance->nodeVisibility, ~0u);
    instance->nodeMaskOffset = ModelInstance::kNoNodeMask;
    model->SetNodeVisible("n_node1", false);
    EXPECT_EQ(instance->nodeVisibility, ~0u) << "an instance without a mask is left alone";
}

TEST_F(ModelComponentTest, AShadowGroupTakesAtMostSixteenObjectsAndFollowsChildren)
{
    ModelComponent* parent = Make();
    for (int i = 0; i < 17; ++i) {
        parent->CreateModel(resource, nullptr, true);
    }
    parent->SetShadowCaster(true);
    ShadowCasterGroup* group = parent->GetShadowGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 16u);
    parent->SetShadowCaster(false);
    EXPECT_EQ(parent->GetShadowGroup(), nullptr);
    ModelComponent* small = Make();
    small->CreateModel(resource, nullptr, true);
    small->SetShadowRequest(9, true);
    ModelComponent* child = Make();
    RenderModelComponent* childModel = child->CreateModel(resource, nullptr, true);
    small->AddChild(child);
    EXPECT_TRUE(small->GetShadowGroup()->Contains(childModel->GetRenderObject())) << "a child joins the group";
    small->RemoveChild(child);
    EXPECT_FALSE(small->GetShadowGroup()->Contains(childModel->GetRenderObject()));
    small->flags |= 1u << 12;
    small->SetShadowRequest(9, false);
    EXPECT_NE(small->GetShadowGroup(), nullptr) << "a forbidden group is left as it is";
    small->flags &= ~(1u << 12);
}

TEST_F(ModelComponentTest, ClonesShareTheSourceAndHeldModelsArePlacedUnderANode)
{
    ModelComponent* model = Make();
    RenderModelComponent* source = model->CreateModel(resource, nullptr, true);
    ASSERT_NE(source, nullptr);
    source->ownerId = 77;
    source->GetRenderObject()->SetRenderFlags(0x1234);
    RenderModelComponent* clone = model->CloneModel(source, true);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetResource(), resource);
    EXPECT_EQ(clone->GetRenderObject()->GetRenderFlags(), 0x1234u) << "a clone takes its source's render flags";
    EXPECT_EQ(clone->GetMaterialRecord(), source->GetMaterialRecord());
    EXPECT_EQ(clone->ownerId, 77u);
    EXPECT_EQ(model->CloneModel(nullptr, true), nullptr);

    RenderModelComponent* held = graphics.CreateModel(0, resource, true, nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(model->AddExistingModel(held, nullptr, nullptr), nullptr) << "the test entity has no scene node";
    SceneNode node;
    EXPECT_EQ(model->AddExistingModel(held, nullptr, &node), held);
    EXPECT_EQ(held->GetSceneNode(), &node);
    held->Release();
    EXPECT_EQ(model->GetModels().size(), 3u);

    resource->SetPath("chr/body.mdl");
    resource->textures = {{"chr/body_d.tex", true}, {"chr/body_n.tex", false}};
    std::vector<std::string> names;
    model->CollectResourceNames(&names);
    const std::vector<std::string> expected = {"chr/body.mdl", "chr/body_d.tex", "chr/body.mdl", "chr/body_d.tex",
                                               "chr/body.mdl", "chr/body_d.tex"};
    EXPECT_EQ(names, expected) << "every model's resource and its loaded textures only";
}

TEST_F(ModelComponentTest, SlotSettersWriteTheirSlotAndForwardAsTheySay)
{
    ModelComponent* parent = Make();
    ModelComponent* child = Make();
    parent->AddChild(child);
    parent->SetSlot3(0.3f);
    parent->SetMainSlot(15, 0.15f);
    parent->SetSlot8Float(0.8f, 1);
    parent->SetSlot2Pair(0.2f, 0.4f);
    const float values[5] = {1, 2, 3, 4, 5};
    parent->SetMaterialRecordValues(values);
    const struct {
        uint32_t slot;
        float value;
        bool forwarded;
    } cases[] = {{3, 0.3f, true}, {15, 0.15f, true}, {8, 0.8f, true}, {2, 0.2f, false}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(parent->GetEffectiveValue(c.slot).value, c.value) << c.slot;
        EXPECT_FLOAT_EQ(child->GetEffectiveValue(c.slot).value, c.forwarded ? c.value : 0.0f) << c.slot;
    }
    EXPECT_EQ(parent->GetEffectiveValue(2).kind, 2u);
    EXPECT_FLOAT_EQ(parent->GetEffectiveValue(2).second, 0.4f);
    EXPECT_FLOAT_EQ(child->GetData()->material->values[4], 5.0f) << "the record values reach the children";
}

TEST_F(ModelComponentTest, TheOverrideTargetTakesEffectBeforeTheMainTarget)
{
    ModelComponent* model = Make();
    model->SetParameterNow(3, RenderParameterValue::Plain(0.5f), 1);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(3).value, 0.5f);
    model->SetParameterNow(3, RenderParameterValue::Plain(0.9f), 0);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(3).value, 0.9f);
    model->SetParameterNow(3, RenderParameterValue::Plain(0.2f), 1);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(3).value, 0.9f) << "only the stored base changes";
    EXPECT_FLOAT_EQ(model->GetParameterTarget(0)->Get(4).value, 0.0f);
    model->SetParameterNow(4, RenderParameterValue::Plain(0.7f), 1);
    EXPECT_FLOAT_EQ(model->GetParameterTarget(0)->Get(4).value, 0.7f) << "the override target reads through";
    EXPECT_FLOAT_EQ(model->GetParameterTarget(1)->Get(3).value, 0.2f) << "the main target ignores the override";
    model->ResetOverrides();
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(3).value, 0.2f);
    model->SetParameter(25, RenderParameterValue::Plain(1.0f), 0.0f, 1, 1, false);
    model->SetParameterNow(25, RenderParameterValue::Plain(1.0f), 1);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(24).value, 0.0f) << "a slot above 24 is ignored";
}

TEST_F(ModelComponentTest, SlotFadesRunReplaceAndReleaseTheirSlot)
{
    ModelComponent* model = Make();
    model->SetParameter(6, RenderParameterValue::Plain(1.0f), 0.0f, 1, 1, false);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(6).value, 1.0f);
    EXPECT_FALSE(manager.IsListed(model)) << "no fade is made for a zero time";
    model->SetParameterNow(7, RenderParameterValue::Plain(0.25f), 1);
    model->SetParameter(7, RenderParameterValue::Plain(1.0f), 1.0f, 1, 0, true);
    EXPECT_TRUE(manager.IsListed(model));
    EXPECT_TRUE(model->Update(0.5f));
    EXPECT_NEAR(model->GetEffectiveValue(7).value, 0.625f, 1e-5f) << "from the current 0.25 towards 1.0";
    model->SetParameter(7, RenderParameterValue::Plain(0.0f), 2.0f, 1, 0, true);
    EXPECT_EQ(model->GetData()->fades.size(), 1u) << "the running fade is replaced";
    EXPECT_TRUE(model->Update(1.0f));
    EXPECT_FALSE(model->Update(1.0f));
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(7).value, 0.25f) << "released: the main value shows through";
}

TEST_F(ModelComponentTest, FadesAAndBAndTheirDelay)
{
    ModelComponent* model = Make();
    model->StartFade(0.0f, 1, 0.0f, 1.0f, 0.0f, 1);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(5).value, 1.0f);
    EXPECT_FALSE(manager.IsListed(model));
    model->SetSlot5Value(0.0f, 0);
    model->StartFade(2.0f, 1, 0.0f, std::numeric_limits<float>::infinity(), 1.0f, 1);
    EXPECT_FLOAT_EQ(model->GetData()->fadeB.duration, 2.0f) << "an infinite fade B is as long as fade A";
    manager.UpdateComponents(*[] { static DeltaTimer timer; timer.delta = 300000; return &timer; }());
    EXPECT_NEAR(model->GetEffectiveValue(5).value, 0.5f, 1e-5f);
    EXPECT_NEAR(model->GetEffectiveValue(12).value, 0.5f, 1e-5f);
    EXPECT_FALSE(model->Update(1.0f));
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(5).value, 1.0f);
}

TEST_F(ModelComponentTest, AtMostTwoTimedLayersRunButChildrenStillGetTheRequest)
{
    ModelComponent* parent = Make();
    ModelComponent* child = Make();
    parent->AddChild(child);
    ModelComponent::TimedLayerRequest request;
    request.fadeIn = 0.5f;
    request.hold = 0.5f;
    EXPECT_TRUE(parent->AddTimedLayer(request));
    EXPECT_TRUE(parent->AddTimedLayer(request));
    EXPECT_FALSE(parent->AddTimedLayer(request));
    EXPECT_EQ(parent->GetTimedLayerCount(), 2u);
    EXPECT_EQ(child->GetTimedLayerCount(), 2u) << "the child got every request and kept two";
    EXPECT_TRUE(parent->Update(0.5f));
    EXPECT_FALSE(parent->Update(0.5f)) << "both layers end together and the step reports idle";
    EXPECT_EQ(parent->GetTimedLayerCount(), 0u);
}

TEST_F(ModelComponentTest, AComponentWithoutModelsCountsAsLoaded)
{
    ModelComponent* empty = manager.Initialize() ? static_cast<ModelComponent*>(manager.CreateComponent(0x01000100u)) : nullptr;
    ASSERT_NE(empty, nullptr);
    ModelComponent* loading = Make();
    RenderModelComponent* render = loading->CreateModel(resource, nullptr, true);
    render->loadState = 1;
    DeltaTimer timer;
    manager.MarkLoadedModels(timer);
    EXPECT_NE(empty->flags & ModelComponent::kModelsLoaded, 0u);
    EXPECT_FALSE(loading->AreModelsLoaded());
    render->loadState = RenderModelComponent::kLoadComplete;
    EXPECT_TRUE(loading->AreModelsLoaded());
    manager.Release();
}

TEST_F(ModelComponentTest, AnExhaustedDataPoolLeavesTheComponentWithoutData)
{
    manager.SetDataCapacity(manager.GetDataCount());
    ASSERT_EQ(InitializeResultLog(), 0);
    ModelComponent* model = Make();
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96020000));
    DestroyResultLog();
    EXPECT_EQ(model->GetData(), nullptr);
    model->SetParameter(3, RenderParameterValue::Plain(1.0f), 1.0f, 1, 1, false);
    EXPECT_FALSE(model->Update(1.0f)) << "parameter operations do nothing without data";
}

}  // namespace

#include <cstring>

#include "render/SharedMaterialRecord.h"
#include "tools/content/TestTableSet.h"
#include "vfx/RenderParameterAccessor.h"

namespace {

ModelInstance::NodeParameterRecord* NodeRecord(RenderModelComponent* render, const char* name)
{
    uint32_t node = 0;
    return render->GetInstance()->FindNodeIndexByName(name, &node) ? render->GetInstance()->GetNodeParameterRecord(node)
                                                                   : nullptr;
}

TEST_F(ModelComponentTest, NamedTargetsWriteTheirPartAndOverridesFallBackToTheMainIndex)
{
    ModelComponent* model = Make();
    RenderModelComponent* render = model->CreateModel(resource, nullptr, true);
    ASSERT_NE(render, nullptr);
    RenderParameterAccessor* main = model->FindParameterTarget("n_node4", 1);
    RenderParameterAccessor* again = model->FindParameterTarget("n_node4", 1);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, again) << "a name is made once per index";
    const std::string longName = "n_node4" + std::string(40, 'x');
    RenderParameterAccessor* cut = model->FindParameterTarget(longName.c_str(), 1);
    EXPECT_STREQ(static_cast<PartParameterAccessor*>(cut)->GetName(), longName.substr(0, 31).c_str());
    EXPECT_EQ(model->GetNamedTargetCount(), 2u);
    RenderParameterAccessor* over = model->FindParameterTarget("n_node4", 0);

    ModelInstance::NodeParameterRecord* record = NodeRecord(render, "n_node4");
    main->Set(21, RenderParameterValue::Plain(0.25f));
    EXPECT_FLOAT_EQ(record->slots[21].value, 0.25f);
    over->Set(21, RenderParameterValue::Plain(0.75f));
    EXPECT_FLOAT_EQ(record->slots[21].value, 0.75f);
    main->Set(21, RenderParameterValue::Plain(0.5f));
    EXPECT_FLOAT_EQ(record->slots[21].value, 0.75f) << "the override index holds the part";
    EXPECT_FLOAT_EQ(main->Get(21).value, 0.5f);
    main->Set(7, RenderParameterValue::Plain(1.0f));
    EXPECT_FLOAT_EQ(record->slots[7].value, 0.0f) << "a part takes slots 0-5 and 21-24 only";
    for (RenderParameterAccessor* target : {main, again, cut, over}) {
        target->Release();
    }
    model->ResetOverrides();
    EXPECT_FLOAT_EQ(record->slots[21].value, 0.5f) << "the main index shows through again";
    EXPECT_EQ(model->GetNamedTargetCount(), 2u) << "only the override index's targets go";
    EXPECT_EQ(model->FindParameterTarget(nullptr, 1), model->GetParameterTarget(1));
    model->GetParameterTarget(1)->Release();
}

TEST_F(ModelComponentTest, CopyParametersFromTakesMainSlotsAndNamedValues)
{
    ModelComponent* source = Make();
    ModelComponent* copy = Make();
    source->SetParameterNow(3, RenderParameterValue::Plain(0.3f), 1);
    source->SetParameterNow(9, RenderParameterValue::Plain(0.9f), 0);
    RenderParameterAccessor* named = source->FindParameterTarget("n_node2", 1);
    named->Set(22, RenderParameterValue::Plain(0.6f));
    named->Release();
    copy->CopyParametersFrom(*source);
    EXPECT_FLOAT_EQ(copy->GetEffectiveValue(3).value, 0.3f);
    EXPECT_FALSE(copy->GetData()->parameters.GetLayer(1).Holds(9)) << "the override is not the main target's";
    EXPECT_FALSE(copy->GetData()->parameters.GetLayer(1).Holds(4)) << "unset slots stay unset";
    RenderParameterAccessor* copied = copy->FindParameterTarget("n_node2", 1);
    EXPECT_FLOAT_EQ(copied->Get(22).value, 0.6f);
    copied->Release();
}

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

class ModelTableTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_TRUE(tables.Open({321, 512, 513, 516, 517, 580}));
    }
    void Fill(uint32_t table, std::initializer_list<std::pair<uint32_t, std::vector<uint8_t>>> rows)
    {
        TableWriter writer(1);
        for (const auto& row : rows) {
            writer.AddRow({row.first}, row.second);
        }
        ASSERT_TRUE(tables.Fill(table, writer));
    }
    TestTableSet tables;
};

TEST_F(ModelTableTest, ColourRowsOfIdZeroOrMissingLeaveTheRecordAlone)
{
    Fill(512, {{4, TableWriter::Record({4, 0, 0xAABBCCDDu, 0x77})}});
    Fill(513, {{5, TableWriter::Record({5, 0, 0x01020304u})}});
    Fill(516, {{6, TableWriter::Record({6, 0, 0x11111111u, 0x22222222u})}});
    Fill(517, {{9, TableWriter::Record({9, 4, 0, 6})}});
    Fill(580, {{3, TableWriter::Record({3, 0, 0x0000BBAAu})}});
    ModelComponent* model = Make();
    model->EnsureParameterTargets();
    SharedMaterialRecord* material = model->GetData()->material;
    material->colours[1] = 0x55u;
    ModelComponent::SetupParameters parameters;
    parameters.colourSetId = 9;
    parameters.shadowParameterId = 3;
    model->Setup(parameters);
    EXPECT_EQ(material->colours[0], 0xAABBCCDDu);
    EXPECT_EQ(material->colourByte, 0x77);
    EXPECT_EQ(material->colours[1], 0x55u) << "row id 0 leaves the colour";
    EXPECT_EQ(material->colours[2], 0x11111111u);
    EXPECT_EQ(material->colours[3], 0x22222222u);
    EXPECT_EQ(material->shadowParameters[0], 0xAA);
    EXPECT_EQ(material->shadowParameters[1], 0xBB);
    model->SetColourRows(404, 5, 0);
    EXPECT_EQ(material->colours[0], 0xAABBCCDDu) << "a missing row leaves the colour";
    EXPECT_EQ(material->colours[1], 0x01020304u);
}

TEST_F(ModelTableTest, AParameterRowSetsItsChannelsAtOnceInItsPart)
{
    // Columns 0 to 19; the part name follows the record's fields.
    std::vector<uint32_t> fields(20, Bits(-1.0f));
    fields[0] = 7;
    fields[1] = 80;                 // name offset
    fields[2] = Bits(0.4f);         // channel 21
    fields[6] = Bits(2.0f);         // channel 4, clamped
    fields[8] = 4000;               // colour array far outside the record
    fields[9] = 2;                  // colour count
    fields[12] = Bits(0.5f);        // channel 5 value1
    fields[13] = Bits(0.25f);       // channel 0 (lead byte 1)
    fields[19] = 0x000000FFu;       // byte 76: flag not given
    std::vector<uint8_t> record(fields.size() * 4);
    std::memcpy(record.data(), fields.data(), record.size());
    const char name[] = "n_node4";
    record.insert(record.end(), name, name + sizeof(name));
    Fill(321, {{7, record}});

    ModelComponent* model = Make();
    RenderModelComponent* render = model->CreateModel(resource, nullptr, true);
    const DataTable* table = DataTableManager::Get()->FindTable(321);
    ASSERT_NE(table->FindRow(7), nullptr);
    model->ApplyParameterRow(*table->FindRow(7), *table);
    ModelInstance::NodeParameterRecord* part = NodeRecord(render, "n_node4");
    EXPECT_FLOAT_EQ(part->slots[21].value, 0.4f);
    EXPECT_FLOAT_EQ(part->slots[22].value, 0.0f) << "a negative column leaves its channel";
    EXPECT_FLOAT_EQ(part->slots[4].value, 1.0f);
    EXPECT_EQ(part->slots[0].kind, 4u);
    EXPECT_EQ(part->slots[0].option, 1);
    EXPECT_EQ(part->slots[5].kind, 1u);
    EXPECT_FLOAT_EQ(part->slots[5].second, 0.5f);
    EXPECT_EQ(part->slots[5].extraPresent, 4) << "the colour lies outside the record: not applied";
    EXPECT_EQ(part->slots[5].words[0], 0xFF000000u);
}

}  // namespace

#include "entity/core/EntityCreateInfo.h"
#include "entity/core/OriginRows.h"

namespace {

// A variant row (25 columns) whose text lists stand after its columns: `lists` gives, per
// column pair, the count to write (the texts are laid out for `texts`), padded to `size`.
std::vector<uint8_t> VariantRecord(std::vector<uint32_t> columns, const std::vector<std::string>& texts,
                                   const std::vector<std::pair<uint32_t, uint32_t>>& lists, size_t size)
{
    columns.resize(25, 0);
    const uint32_t listAt = 100;
    for (const auto& [column, count] : lists) {
        columns[column] = listAt;
        columns[column + 1] = count;
    }
    std::vector<uint8_t> record(100 + texts.size() * 4);
    std::memcpy(record.data(), columns.data(), 100);
    uint32_t textAt = static_cast<uint32_t>(texts.size() * 4);
    for (size_t i = 0; i < texts.size(); ++i) {
        std::memcpy(&record[100 + i * 4], &textAt, 4);
        textAt += static_cast<uint32_t>(texts[i].size() + 1);
    }
    for (const std::string& text : texts) {
        record.insert(record.end(), text.begin(), text.end());
        record.push_back(0);
    }
    record.resize(std::max(record.size(), size), 0);
    return record;
}

TEST_F(ModelComponentTest, VariantListsAreReadOnlyInsideTheirRowAndShadowRowsMustMatchItsKeys)
{
    TestTableSet tables;
    ASSERT_TRUE(tables.Open({482, 536}));
    TableWriter variants(2);
    // Row (1, 1): two preset tables in columns 10/11; a kept-resource list (18/19) whose count
    // runs into the next row; column 23 names a table 536 row; byte 12 set.
    variants.AddRow({1, 1}, VariantRecord({1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7},
                                          {"fx/own.pre", "fx/more.pre"}, {{10, 2}, {18, 200}}, 0));
    variants.AddRow({1, 2}, VariantRecord({1, 2, 0, 1}, {"fx/keep.res"}, {{18, 1}}, 1200));
    ASSERT_TRUE(tables.Fill(482, variants));
    TableWriter skins(1);
    std::vector<uint8_t> skin = TableWriter::Record({7, 8});
    const char path[] = "chr/skin.bin";
    skin.insert(skin.end(), path, path + sizeof(path));
    skins.AddRow({7}, skin);
    ASSERT_TRUE(tables.Fill(536, skins));

    const struct {
        uint32_t keys[2];
        bool withColumn23Row;
        uint64_t paths;
    } cases[] = {{{1, 1}, true, 3}, {{1, 1}, false, 2}, {{1, 2}, false, 1}, {{9, 9}, true, 0}};
    for (const auto& c : cases) {
        ResourceRequestSet request;
        ModelComponent::RequestResources(c.keys, c.withColumn23Row, &request);
        EXPECT_EQ(request.GetCount(), c.paths) << c.keys[0] << "," << c.keys[1] << " " << c.withColumn23Row;
    }

    ModelComponent* model = Make();
    const DataTable* table = DataTableManager::Get()->FindTable(482);
    model->GetData()->variantRow = table->FindRowByPair(1, 1);
    model->SetShadowForRow(table->FindRowByPair(1, 2), true);
    EXPECT_EQ(model->flags & (1u << 10), 0u) << "a row of other keys changes nothing";
    model->SetShadowForRow(table->FindRowByPair(1, 1), true);
    EXPECT_NE(model->flags & (1u << 10), 0u);
    EXPECT_NE(model->GetShadowGroup(), nullptr);
    model->SetShadowForRow(table->FindRowByPair(1, 1), false);
    EXPECT_EQ(model->GetShadowGroup(), nullptr);
}

TEST_F(ModelComponentTest, ASetUpWithoutTablesStillTakesTheSlot20Value)
{
    ModelComponent* model = Make();
    ModelComponent::SetupParameters parameters;
    parameters.apply = false;
    parameters.slot20Value = 0.5f;
    model->Setup(parameters);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(20).value, 0.5f);
    EXPECT_EQ(model->flags & ModelComponent::kSetUp, 0u);
}

TEST(ModelSetupResolveTest, TheFirstCategoryRowWithASetUpIdGivesTheColourAndShadowIds)
{
    TestTableSet tables;
    ASSERT_TRUE(tables.Open({26, 37}));
    std::vector<uint32_t> character(40, 0);
    character[0] = 11;
    character[3] = 500;  // set-up id
    character[37] = 21;
    character[38] = 22;
    std::vector<uint8_t> record(character.size() * 4);
    std::memcpy(record.data(), character.data(), record.size());
    TableWriter characters(1);
    characters.AddRow({11}, record);
    ASSERT_TRUE(tables.Fill(26, characters));
    TableWriter models(1);
    models.AddRow({12}, TableWriter::Record({12, 0, 600, 7, 8, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(tables.Fill(37, models));

    OriginRows rows;
    rows.rows[kRowTable26] = DataTableManager::Get()->FindTable(26)->FindRow(11);
    EntityCreateInfo request;
    request.creationFlags = 0;
    ModelComponent::SetupParameters parameters;
    EXPECT_TRUE(ModelComponentManager::ResolveSetup(request, rows, &parameters));
    EXPECT_TRUE(parameters.apply);
    EXPECT_EQ(parameters.colourSetId, 21u);
    EXPECT_EQ(parameters.shadowParameterId, 22u);
    EXPECT_FLOAT_EQ(parameters.slot20Value, 1.0f);

    OriginRows modelOnly;
    modelOnly.rows[kRowTable37] = DataTableManager::Get()->FindTable(37)->FindRow(12);
    EXPECT_TRUE(ModelComponentManager::ResolveSetup(request, modelOnly, &parameters));
    EXPECT_EQ(parameters.variantKeys[0], 7u) << "category 2 names its variant keys in columns 3 and 4";
    EXPECT_EQ(parameters.variantKeys[1], 8u);
    EXPECT_EQ(parameters.colourSetId, 0u);

    OriginRows none;
    EXPECT_FALSE(ModelComponentManager::ResolveSetup(request, none, &parameters)) << "nothing to set up";
    request.creationFlags = 0x2u;
    EXPECT_TRUE(ModelComponentManager::ResolveSetup(request, none, &parameters));
    EXPECT_FALSE(parameters.apply) << "creation flag bit 1 alone: the slot-20 value only";
}

}  // namespace

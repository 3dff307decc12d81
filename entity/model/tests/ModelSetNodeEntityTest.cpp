#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/core/FadeComponent.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/model/BoneAttachTable.h"
#include "entity/model/ModelSetLocatorNode.h"
#include "entity/model/ModelSetModelNode.h"
#include "entity/model/PlacedObjectVariant.h"
#include "tools/content/TableWriter.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "render/BoneNameMapping.h"
#include "render/MaterialParameterObject.h"
#include "render/ModelInstance.h"
#include "render/RenderObject.h"
#include "vfx/LocatorEntryList.h"
#include "world/PlacedObjectRegistry.h"

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// A model node record (id 1) with two children: locators (kind 3012, ids 2 and 4, values 1011
// and 77) and a plain kind-2002 child (id 3) between them.
std::vector<uint8_t> ModelWithChildren()
{
    std::vector<uint8_t> bytes(512, 0);
    Put32(bytes, 0, 1001);
    Put32(bytes, 4, 1);
    Put32(bytes, 48, 100);  // child table at 100
    Put32(bytes, 52, 3);
    const int32_t kinds[3] = {3012, 2002, 3012};
    const int32_t ids[3] = {2, 3, 4};
    const int32_t values[3] = {1011, 0, 77};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t child = 128 + 128 * i;
        Put32(bytes, size_t(100 + 4 * i), child - 100);
        Put32(bytes, size_t(child), kinds[i]);
        Put32(bytes, size_t(child + 4), ids[i]);
        Put32(bytes, size_t(child + 72), values[i]);
    }
    return bytes;
}

class ModelSetNodeEntityTest : public entity_test::EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {int32_t(LocatorEntryList::kLocatorTable), int32_t(ModelSetComponent::kVariantTable)};
        EntityFixture::SetUp();
        TableWriter locators(1);
        for (uint32_t value : {1011u, 77u}) {
            locators.AddRow({value}, TableWriter::Record({0}));
        }
        Fill(LocatorEntryList::kLocatorTable, locators);
        declaring.declare = {g_componentTypeIndex<ModelSetComponent>, g_componentTypeIndex<LocatorComponent>,
                             g_componentTypeIndex<FadeComponent>, g_componentTypeIndex<ModelComponent>};
        entity = manager->CreateEntityNow(FreeRequest());
        ASSERT_NE(entity, nullptr);
        modelSet = entity->Get<ModelSetComponent>();
        locators_ = entity->Get<LocatorComponent>();
        fade = entity->Get<FadeComponent>();
        models = entity->Get<ModelComponent>();
        ASSERT_NE(models, nullptr);
        ASSERT_NE(modelSet, nullptr);
        ASSERT_NE(locators_, nullptr);
        ASSERT_NE(fade, nullptr);
    }
    void TearDown() override
    {
        if (modelSet != nullptr) {
            modelSet->ClearNodes();
        }
        EntityFixture::TearDown();
    }

    Entity* entity = nullptr;
    ModelSetComponent* modelSet = nullptr;
    LocatorComponent* locators_ = nullptr;
    FadeComponent* fade = nullptr;
    ModelComponent* models = nullptr;
};

TEST_F(ModelSetNodeEntityTest, TurningAModelNodeOffTurnsItsLocatorChildrenOffForTheSameReason)
{
    const std::vector<uint8_t> record = ModelWithChildren();
    const uint8_t* child = record.data() + 128;
    BoneAttachTable::Entry attach[1];
    ModelSetModelNode model(record.data(), entity->GetId(), attach, 1);
    ModelSetLocatorNode first(child, entity->GetId(), 5, 6);
    ModelSetNode plain(child + 128, entity->GetId());
    ModelSetLocatorNode second(child + 256, entity->GetId(), 0, 0);
    modelSet->AddNode(1, &model);
    modelSet->AddNode(2, &first);
    modelSet->AddNode(3, &plain);
    modelSet->AddNode(4, &second);
    EXPECT_EQ(first.GetLocatorValue(), 1011);

    fade->flags |= FadeComponent::kNoCentreLocator;
    model.SetOffReason(false, 6);
    EXPECT_EQ(first.GetOffReasons(), 1u << 6);
    EXPECT_EQ(second.GetOffReasons(), 1u << 6);
    EXPECT_EQ(plain.GetOffReasons(), 0u) << "only locator children follow";
    EXPECT_EQ(fade->flags & FadeComponent::kNoCentreLocator, 0u) << "locator 1011 clears the fade flag";

    model.SetOffReason(true, 6);
    EXPECT_TRUE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    LocatorEntryList& entries = locators_->GetEntryList();
    ASSERT_EQ(entries.GetCount(), 2u);
    const LocatorEntryList::Entry* started = entries.Find(1011, 5, 6);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->stopBits, 0);

    model.SetOffReason(false, 2);
    EXPECT_NE(entries.Find(1011, 5, 6)->stopBits, 0) << "off stops the entry";
    model.SetOffReason(true, 2);
    EXPECT_EQ(entries.GetCount(), 2u) << "the row's entry is reused";
    EXPECT_EQ(entries.Find(1011, 5, 6)->stopBits, 0);
    EXPECT_EQ(entries.Find(1011, 5, 6)->starts, 2u);
}

TEST_F(ModelSetNodeEntityTest, ALocatorValueWithoutATableRowStartsNothing)
{
    std::vector<uint8_t> record = ModelWithChildren();
    Put32(record, 128 + 72, 999);
    ModelSetLocatorNode node(record.data() + 128, entity->GetId(), 0, 0);
    node.SetOffReason(false, 0);
    node.SetOffReason(true, 0);
    EXPECT_EQ(locators_->GetEntryList().GetCount(), 0u);

    ModelSetLocatorNode stranger(record.data() + 128, entity->GetId() + 1000, 0, 0);
    stranger.SetOffReason(false, 0);  // no such entity: nothing happens
    EXPECT_FALSE(stranger.IsActive());
}

TEST_F(ModelSetNodeEntityTest, APlacedObjectsModelSetSwitchesToAVariantItHas)
{
    EXPECT_FALSE(SwitchPlacedObjectVariant(61, 2)) << "no registry: nothing happens";
    g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
    g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 61, entity->GetId());
    g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 62, entity->GetId() + 1000);
    TableWriter variants(2);
    for (uint32_t variant : {10u, 20u, 30u}) {
        variants.AddRow({5, variant}, TableWriter::Record({0, 0, 0, 0}));
    }
    Fill(ModelSetComponent::kVariantTable, variants);
    modelSet->modelSetId = 5;
    modelSet->AddVariantGroup(0, 10);

    EXPECT_TRUE(SwitchPlacedObjectVariant(61, 30));
    EXPECT_EQ(modelSet->GetGroup(0)->current, 30);
    EXPECT_FALSE(SwitchPlacedObjectVariant(61, 40)) << "a variant the set lacks";
    EXPECT_EQ(modelSet->GetGroup(0)->current, 30);
    EXPECT_FALSE(SwitchPlacedObjectVariant(62, 10)) << "the entity is gone";
    EXPECT_FALSE(SwitchPlacedObjectVariant(63, 10)) << "no such placed object";
    EXPECT_EQ(modelSet->GetGroup(0)->current, 30);

    // An entity without a model set.
    declaring.declare = {};
    Entity* bare = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(bare, nullptr);
    g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 64, bare->GetId());
    EXPECT_FALSE(SwitchPlacedObjectVariant(64, 10));
    DestroyWorldObject(g_placedObjectRegistry);
}

TEST_F(ModelSetNodeEntityTest, ASubstituteInstanceTakesThePrimarysPlaceAndGivesItBack)
{
    const std::vector<uint8_t> record = ModelWithChildren();
    BoneAttachTable::Entry attach[1];
    ModelSetModelNode node(record.data(), entity->GetId(), attach, 1);
    ModelInstance primary;
    auto* object = new RenderObject();
    primary.renderObject = object;
    node.SetPrimaryInstance(&primary);

    // Unforced, only a node marked for substitutes switches; forced, only an unmarked one.
    node.SwitchModelInstance(true, false);
    EXPECT_EQ(node.GetSubstituteInstance(), nullptr);
    node.SetSubstituteMarker(true);
    node.SwitchModelInstance(true, true);
    EXPECT_EQ(node.GetSubstituteInstance(), nullptr);
    node.SwitchModelInstance(true, false);
    ModelInstance* substitute = node.GetSubstituteInstance();
    ASSERT_NE(substitute, nullptr);
    EXPECT_EQ(models->GetSubstituteCount(), 1u);
    EXPECT_EQ(node.GetShownInstance(), substitute);
    EXPECT_NE(substitute->flags & ModelInstance::kFlagVisible, 0u) << "the primary's visibility";
    EXPECT_EQ(primary.flags & ModelInstance::kFlagVisible, 0u);
    EXPECT_FALSE(object->IsVisible());

    // The node's visibility now acts on the substitute; the material parameters reach both.
    node.SetOffReason(false, 1);
    EXPECT_EQ(substitute->flags & ModelInstance::kFlagVisible, 0u);
    MaterialParameterObject* parameters = node.GetMaterialParameters();
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(primary.GetMaterialParameterObject(), parameters);
    EXPECT_EQ(substitute->GetMaterialParameterObject(), parameters);
    EXPECT_EQ(node.GetMaterialParameters(), parameters) << "made once";

    // Back: the primary shows with the substitute's visibility (off here), the substitute is
    // returned.
    node.SwitchModelInstance(false, false);
    EXPECT_EQ(node.GetSubstituteInstance(), nullptr);
    EXPECT_EQ(node.GetShownInstance(), &primary);
    EXPECT_EQ(models->GetSubstituteCount(), 0u);
    EXPECT_EQ(primary.flags & ModelInstance::kFlagVisible, 0u);
    node.SetOffReason(true, 1);
    EXPECT_TRUE(object->IsVisible());

    // A substitute still shown when the node goes is returned too.
    {
        ModelSetModelNode shortLived(record.data(), entity->GetId(), attach, 1);
        shortLived.SetPrimaryInstance(&primary);
        shortLived.SwitchModelInstance(true, true);
        EXPECT_EQ(models->GetSubstituteCount(), 1u);
    }
    EXPECT_EQ(models->GetSubstituteCount(), 0u);
    primary.renderObject = nullptr;
    object->Release();

    ModelSetModelNode bare(record.data(), entity->GetId(), attach, 1);
    EXPECT_EQ(bare.GetMaterialParameters(), nullptr) << "no primary instance";
}

TEST_F(ModelSetNodeEntityTest, TheNodesOwnAttachProviderAnswersBoneZeroTheOriginAndItsLocalMatrix)
{
    const std::vector<uint8_t> record = ModelWithChildren();
    BoneAttachTable::Entry attach[1];
    ModelSetModelNode node(record.data(), entity->GetId(), attach, 1);
    const float at[3] = {1.0f, 2.0f, 3.0f};
    const float turn[3] = {0.0f, 0.5f, 0.0f};
    node.GetSceneNode()->SetLocalTransform(at, turn, 2.0f);
    const BoneAttachProvider& provider = node.GetAttachProvider();
    EXPECT_EQ(provider.FindBone("anything"), 0);
    float position[3] = {9.0f, 9.0f, 9.0f};
    ASSERT_TRUE(provider.GetBonePositionByName("hand", position));
    EXPECT_FLOAT_EQ(position[0] + position[1] + position[2], 0.0f);
    Matrix44 matrix;
    ASSERT_TRUE(provider.GetBoneMatrix(0, &matrix));
    Matrix44 expected;
    Matrix44::FromTranslationRotationScale(&expected, at, turn, 2.0f);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(matrix.m[r][c], expected.m[r][c]);
        }
    }
}

}  // namespace

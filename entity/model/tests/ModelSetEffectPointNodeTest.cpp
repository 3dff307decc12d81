#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "data/resource/Resource.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/model/ModelSetEffectNode.h"
#include "entity/model/ModelSetModelNode.h"
#include "entity/model/ModelSetPointNode.h"
#include "entity/model/ModelSetRecords.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/WorldPosition.h"
#include "render/ModelInstance.h"
#include "vfx/EffectInstance.h"
#include "vfx/EffectManager.h"
#include "world/PlacedObjectRegistry.h"

namespace {

void PutWord(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// An effect record (id 7) whose slot holds `resource` and whose effect block (at 160) has byte
// +4 set as asked.
std::vector<uint8_t> EffectRecord(Resource* resource, uint8_t blockByte)
{
    std::vector<uint8_t> bytes(256, 0);
    PutWord(bytes, 0, model_set::kKindEffect);
    PutWord(bytes, 4, 7);
    model_set::WriteSlot(bytes.data() + 80, resource);
    PutWord(bytes, 88, 160);
    bytes[164] = blockByte;
    return bytes;
}

// A point record (id 9) whose block (at 96) holds the sub-kind and the value.
std::vector<uint8_t> PointRecord(int32_t subKind, int32_t value)
{
    std::vector<uint8_t> bytes(128, 0);
    PutWord(bytes, 0, model_set::kKindPoint);
    PutWord(bytes, 4, 9);
    PutWord(bytes, 72, 96);
    PutWord(bytes, 100, subKind);
    PutWord(bytes, 112, value);
    return bytes;
}

class ModelSetEffectNodeTest : public entity_test::EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        g_effectManager = &effectManager;
        declaring.declare = {g_componentTypeIndex<EffectComponent>};
        entity = manager->CreateEntityNow(FreeRequest());
        ASSERT_NE(entity, nullptr);
        ASSERT_NE(entity->Get<EffectComponent>(), nullptr);
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        g_effectManager = nullptr;
    }
    void Load()
    {
        resource.SetLoadState(Resource::kLoadFinished);
        resource.SetResultState(Resource::kResultLoaded);
    }

    EffectManager effectManager;
    ::Resource resource;
    Entity* entity = nullptr;
};

TEST_F(ModelSetEffectNodeTest, AnEffectStartsOnTheNodeOnceLoadedAndReplacesTheOneBefore)
{
    const std::vector<uint8_t> record = EffectRecord(&resource, 1);
    auto owned = std::make_unique<ModelSetEffectNode>(record.data(), entity->GetId());
    ModelSetEffectNode& node = *owned;
    resource.SetLoadState(Resource::kLoadReading);
    EXPECT_EQ(node.StartEffect(nullptr), Resource::kLoadReading);
    EXPECT_EQ(node.GetInstance(), nullptr);

    Load();
    const std::vector<uint8_t> modelRecord(128, 0);
    ModelSetModelNode model(modelRecord.data(), entity->GetId(), nullptr, 0);
    ModelInstance instance;
    model.SetPrimaryInstance(&instance);
    EXPECT_EQ(node.StartEffect(&model), Resource::kLoadFinished);
    EffectInstance* first = node.GetInstance();
    ASSERT_NE(first, nullptr);
    first->AddRef();
    EXPECT_EQ(first->GetPose(), &instance);
    EXPECT_NE(first->flags & EffectInstance::kStartOnLoad, 0u);
    EXPECT_NE(first->flags & ModelSetEffectNode::kNodeEffectFlag, 0u);
    EXPECT_NE(first->flags & ModelSetEffectNode::kBlockByteFlag, 0u);
    EXPECT_EQ(first->GetFollowedEntity(), entity->GetId());
    EXPECT_EQ(first->GetAttachment().sector, node.GetSceneNode());
    EXPECT_EQ(first->GetScale(), 1.0f);

    EXPECT_EQ(node.StartEffect(nullptr), Resource::kLoadFinished);
    EXPECT_TRUE(first->IsStopped());
    EffectInstance* second = node.GetInstance();
    ASSERT_NE(second, first);
    second->AddRef();
    EXPECT_EQ(second->GetPose(), nullptr);
    owned.reset();
    EXPECT_TRUE(second->IsStopped());
    first->Release();
    second->Release();
}

TEST_F(ModelSetEffectNodeTest, ARestartStartsOnlyAnEffectThatNeitherWaitsNorPlays)
{
    Load();
    const std::vector<uint8_t> record = EffectRecord(&resource, 0);
    ModelSetEffectNode node(record.data(), entity->GetId());
    node.RestartEffect(true, 5, 0);  // no instance yet: nothing
    ASSERT_EQ(node.StartEffect(nullptr), Resource::kLoadFinished);
    EffectInstance* instance = node.GetInstance();
    EXPECT_EQ(instance->flags & ModelSetEffectNode::kBlockByteFlag, 0u);

    node.RestartEffect(true, 5, 0);  // waiting to start
    EXPECT_FALSE(instance->IsPlaying());
    instance->flags &= ~EffectInstance::kStartPending;
    instance->Start(0);
    node.RestartEffect(true, 6, 0);  // playing
    EXPECT_NE(instance->GetRandomSeed(), 6u);

    node.RestartEffect(false, 0, 0);  // starts the effect anew (no parent model)
    EXPECT_TRUE(instance->IsStopped());
    ASSERT_NE(node.GetInstance(), nullptr);
    EXPECT_NE(node.GetInstance(), instance);
    node.GetInstance()->flags &= ~EffectInstance::kStartPending;
    node.RestartEffect(true, 9, 0);
    EXPECT_EQ(node.GetInstance()->GetRandomSeed(), 9u);
    EXPECT_TRUE(node.GetInstance()->IsPlaying());
}

TEST_F(ModelSetEffectNodeTest, WithoutAnEffectComponentOrResourceNothingStarts)
{
    Load();
    const std::vector<uint8_t> record = EffectRecord(&resource, 0);
    ModelSetEffectNode elsewhere(record.data(), entity->GetId() + 100);
    EXPECT_EQ(elsewhere.StartEffect(nullptr), 0);
    EXPECT_EQ(elsewhere.GetInstance(), nullptr);
    const std::vector<uint8_t> empty = EffectRecord(nullptr, 0);
    ModelSetEffectNode none(empty.data(), entity->GetId());
    EXPECT_EQ(none.StartEffect(nullptr), 0);
    EXPECT_EQ(none.GetInstance(), nullptr);
}

class ModelSetPointNodeTest : public entity_test::EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        g_placedObjectRegistry = &registry;
    }
    void TearDown() override
    {
        g_placedObjectRegistry = nullptr;
        EntityFixture::TearDown();
    }
    PlacedObjectRegistry registry;
};

TEST_F(ModelSetPointNodeTest, APointAnswersItsBlockItsPlaceAndItsPlacedObject)
{
    const std::vector<uint8_t> listed = PointRecord(6, 42);
    const std::vector<uint8_t> plain = PointRecord(3, 42);
    registry.defaultLayoutId = 900;
    PlacedObjectPart part;
    part.groupValue = 55;
    registry.SetMainPart(31, part);
    registry.SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 31, 0x01000005u);
    {
        auto* point = new ModelSetPointNode(listed.data(), 0x01000005u);
        ModelSetPointNode other(plain.data(), 0x01000006u);
        registry.AddPoint(point);
        registry.AddPoint(point);
        ASSERT_EQ(registry.GetPoints().size(), 1u);

        PlacedPoint& asPoint = *point;
        EXPECT_EQ(asPoint.GetSubKind(), 6);
        EXPECT_EQ(asPoint.GetValue(), 42);
        EXPECT_EQ(asPoint.GetNodeId(), 9);
        EXPECT_EQ(asPoint.GetLayoutId(), 31u);
        EXPECT_EQ(asPoint.GetPartValue(), 55u);
        EXPECT_EQ(other.GetValue(), 0);  // only sub-kind 6 has a value
        EXPECT_EQ(other.GetLayoutId(), 900u);
        EXPECT_EQ(other.GetPartValue(), 0u);

        const float place[3] = {1.0f, 2.0f, 3.0f};
        point->GetSceneNode()->SetPosition(place);
        float at[3];
        asPoint.GetWorldTranslation(at);
        EXPECT_FLOAT_EQ(at[0], 1.0f);
        EXPECT_FLOAT_EQ(at[2], 3.0f);
        WorldPosition position;
        EXPECT_FALSE(asPoint.GetWorldPosition(&position));  // no sector grid
        EXPECT_FLOAT_EQ(position.local.y, 2.0f);

        delete point;
        EXPECT_TRUE(registry.GetPoints().empty());
    }
}

}  // namespace

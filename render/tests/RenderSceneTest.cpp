#include "render/RenderScene.h"

#include <gtest/gtest.h>

#include "platform/core/ResultLog.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelInstance.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderModelRef.h"
#include "render/RenderObject.h"
#include "render/ShadowCasterGroup.h"
#include "render/SharedMaterialRecord.h"

namespace {

// A model resource that counts as loaded (released by the caller).
ModelResource* LoadedModel()
{
    auto* model = new ModelResource();
    model->SetLoadState(Resource::kLoadFinished);
    model->SetResultState(Resource::kResultLoaded);
    return model;
}

}  // namespace

TEST(RenderSceneTest, TheModelPoolReportsExhaustionAndHandsOutNothing)
{
    RenderScene scene;
    GraphicsParameterManager manager;
    ModelResource& resource = *LoadedModel();
    manager.GetModelPool().SetCapacity(2);
    RenderModelComponent* a = manager.CreateModel(3, &resource, true, nullptr);
    RenderModelComponent* b = manager.CreateModel(3, &resource, true, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(InitializeResultLog(), 0);
    EXPECT_EQ(manager.CreateModel(3, &resource, true, nullptr), nullptr);
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96020000));
    DestroyResultLog();
    a->Release();
    EXPECT_EQ(manager.GetModelPool().GetLiveCount(), 1u) << "the last release gives the model back";
    RenderModelComponent* c = manager.CreateModel(3, &resource, true, nullptr);
    EXPECT_NE(c, nullptr);
    c->Release();
    {
        RenderModelRef held(b);
        held.Reset();
        EXPECT_EQ(held.Get(), nullptr);
        EXPECT_EQ(manager.GetModelPool().GetLiveCount(), 0u) << "a reset reference gives its model back";
        held.Reset();
    }
    resource.Release();
}

TEST(RenderSceneTest, AModelOfAMissingResourceOrWithoutARenderObjectIsNotMade)
{
    RenderScene scene;
    GraphicsParameterManager manager;
    ModelResource* unloaded = new ModelResource();
    EXPECT_EQ(manager.CreateModel(0, nullptr, false, nullptr), nullptr);
    EXPECT_EQ(manager.CreateModel(0, unloaded, false, nullptr), nullptr);
    ModelResource* resource = LoadedModel();
    scene.SetCreationLimit(0);
    EXPECT_EQ(manager.CreateModel(0, resource, false, nullptr), nullptr);
    EXPECT_EQ(manager.GetModelPool().GetLiveCount(), 0u);
    unloaded->Release();
    resource->Release();
}

TEST(RenderSceneTest, RenderObjectHoldersComeInThreeSizes)
{
    GraphicsParameterManager manager;
    manager.SetHolderCapacity(96, 1);
    void* first = manager.TakeRenderObjectHolder(96);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(InitializeResultLog(), 0);
    EXPECT_EQ(manager.TakeRenderObjectHolder(96), nullptr);
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96020000));
    DestroyResultLog();
    EXPECT_EQ(manager.TakeRenderObjectHolder(64), nullptr) << "no pool of that size";
    manager.GiveBackRenderObjectHolder(96, first);
    EXPECT_EQ(manager.GetHolderCount(96), 0u);
}

TEST(RenderSceneTest, AShadowCasterGroupHoldsSixteenObjectsAndStampsItsIndex)
{
    RenderScene scene;
    ShadowCasterGroup* group = scene.CreateShadowCasterGroup(4);
    EXPECT_EQ(group->GetIndex(), 0);
    RenderObject* objects[17];
    for (RenderObject*& object : objects) {
        object = scene.CreateRenderObject(1);
    }
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_TRUE(group->Add(objects[i]));
        EXPECT_EQ(objects[i]->shadowGroupIndex, 0);
        EXPECT_TRUE(scene.IsDirty(objects[i]));
    }
    EXPECT_FALSE(group->Add(objects[16])) << "a seventeenth object is not added";
    EXPECT_EQ(objects[16]->shadowGroupIndex, RenderObject::kNoShadowGroup);
    EXPECT_FALSE(group->Add(objects[0])) << "an object is held once";
    EXPECT_TRUE(group->Remove(objects[3]));
    EXPECT_EQ(objects[3]->shadowGroupIndex, RenderObject::kNoShadowGroup);
    EXPECT_EQ(group->GetCount(), 15u);
    ShadowCasterGroup* second = scene.CreateShadowCasterGroup(4);
    EXPECT_EQ(second->GetIndex(), 1);
    group->Release();
    ShadowCasterGroup* third = scene.CreateShadowCasterGroup(4);
    EXPECT_EQ(third->GetIndex(), 0) << "a released group frees its place in the table";
    second->Release();
    third->Release();
    for (RenderObject* object : objects) {
        object->Release();
    }
}

TEST(RenderSceneTest, BoundingSphereChangesWithinEpsilonAreIgnored)
{
    RenderObject* held = new RenderObject(1);
    RenderObject& object = *held;
    object.SetBoundingSphere(Vector3{1.0f, 2.0f, 3.0f}, 2.0f);
    EXPECT_FLOAT_EQ(object.GetSphereRadiusSquared(), 4.0f);
    object.SetBoundingSphere(Vector3{1.0f, 2.0f, 3.0f + 1e-8f}, 5.0f);
    EXPECT_FLOAT_EQ(object.GetSphereRadius(), 5.0f);
    object.SetBoundingSphere(Vector3{1.0f + 5e-8f, 2.0f, 3.0f}, 5.0f + 5e-8f);
    EXPECT_FLOAT_EQ(object.GetSphereCentre().x, 1.0f);
    object.SetBoundingSphere(Vector3{1.5f, 2.0f, 3.0f}, 5.0f);
    EXPECT_FLOAT_EQ(object.GetSphereCentre().x, 1.5f);
    held->Release();
}

TEST(RenderSceneTest, AMaterialRecordMarksTheModelsObjectAndANullRecordChangesNothing)
{
    RenderScene scene;
    GraphicsParameterManager manager;
    ModelResource* resource = LoadedModel();
    RenderModelComponent* model = manager.CreateModel(0, resource, false, nullptr);
    ASSERT_NE(model, nullptr);
    model->SetMaterialRecord(nullptr);
    EXPECT_EQ(model->GetRenderObject()->flags & RenderObject::kFlagMaterialRecord, 0u);
    SharedMaterialRecord* record = scene.CreateMaterialRecord(0);
    model->SetMaterialRecord(record);
    EXPECT_NE(model->GetRenderObject()->flags & RenderObject::kFlagMaterialRecord, 0u);
    EXPECT_TRUE(scene.IsDirty(model->GetRenderObject()));
    EXPECT_EQ(model->GetMaterialRecord(), record);
    record->Release();
    EXPECT_GE(record->ReferenceCount(), 1);
    model->Release();
    resource->Release();
}

TEST(RenderSceneTest, LevelValuesFollowTheBaseModelAndScaleBySize)
{
    ModelResource* root = new ModelResource();
    root->levelCount = 3;
    root->levelValues[0] = 1.0f;
    root->levelValues[2] = 2.0f;
    root->headerValue = 77;
    ModelResource* derived = new ModelResource();
    derived->SetBaseModel(root);
    EXPECT_EQ(ModelResource::GetRootValue(derived), 77);
    EXPECT_FLOAT_EQ(derived->GetLevelValue(7, 0.0f), 2.0f) << "levels past the count take the last";
    ModelResource::Description sized;
    sized.flags = ModelResource::kFlagSizedLevels;
    root->SetDescription(sized);
    EXPECT_FLOAT_EQ(derived->GetLevelValue(0, 0.0f), 32.0f);
    EXPECT_FLOAT_EQ(derived->GetLevelValue(0, 8000.0f), 4.0f);
    EXPECT_FLOAT_EQ(derived->GetLevelValue(0, 2000.0f), 18.0f);
    derived->Release();
    root->Release();
}

TEST(RenderSceneTest, ModelInstancesFindNodesBonesAndMaterialSlots)
{
    ModelResource* resource = new ModelResource();
    resource->nodeNames = {"n_body", "n_center", "n_body"};
    resource->boneNames = {"root", "hand"};
    ModelInstance instance(resource);
    uint32_t index = 99;
    EXPECT_TRUE(instance.FindNodeIndexByName("n_body", &index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(instance.FindNodeIndexByName("N_BODY", &index)) << "names match case-sensitively";
    EXPECT_EQ(instance.FindBoneIndex("hand"), 1);
    Matrix44 out;
    EXPECT_FALSE(instance.GetBoneTransformA(1, &out)) << "no pose yet";
    instance.AddMaterialSlot("skin", 1);
    EXPECT_TRUE(instance.AssignMaterial(instance.FindMaterialSlot("skin"), 1));
    EXPECT_FALSE(instance.IsDirty()) << "the same material changes nothing";
    EXPECT_TRUE(instance.AssignMaterial(0, 2));
    EXPECT_TRUE(instance.IsDirty());
    EXPECT_FALSE(instance.AssignMaterial(-1, 2));
    resource->Release();
}

TEST(RenderSceneTest, RegistryItemsCarryTheirOwnerUntilReleased)
{
    RenderScene scene;
    VisibleItemRegistry& registry = scene.GetRegistry();
    BoundingBox box{Vector3{0, 0, 0}, Vector3{1, 1, 1}};
    int owner = 0;
    VisibleItem* item = registry.AddItem(5, nullptr, box, false, registry.PlacementClassOf(box), &owner);
    EXPECT_EQ(item->placementClass, 0);
    BoundingBox empty{Vector3{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                      Vector3{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
    EXPECT_EQ(registry.PlacementClassOf(empty), VisibleItemRegistry::kNoPlacementClass);
    EXPECT_EQ(registry.GetLiveCount(), 1u);
    registry.ReleaseItem(item);
    EXPECT_TRUE(item->released);
    EXPECT_EQ(registry.GetLiveCount(), 0u);
    registry.ReleaseItem(item);
    EXPECT_EQ(registry.GetLiveCount(), 0u);
}

TEST(RenderSceneTest, VisibleItemsAreRecordedInTheFrameQueueWhileItHasRoom)
{
    RenderScene scene;
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (uint32_t i = 0; i < RenderScene::kFrameRecordCapacity; ++i) {
        ASSERT_NE(scene.AddVisibleItem(7, 2, nullptr, values, false), nullptr);
    }
    VisibleItem* unrecorded = scene.AddVisibleItem(8, 2, nullptr, values, true);
    ASSERT_NE(unrecorded, nullptr) << "the item is made even without a queue record";
    EXPECT_TRUE(unrecorded->hasOverride);
    const std::vector<VisibleItemRecord> records = scene.GetFrameRecords();
    ASSERT_EQ(records.size(), RenderScene::kFrameRecordCapacity);
    EXPECT_EQ(records[0].kindByte, 7);
    EXPECT_EQ(records[0].zero, 0);
    EXPECT_FLOAT_EQ(records[0].values[3], 4.0f);
    EXPECT_EQ(records[0].item->renderKind, 2u);
    scene.ClearFrameRecords();
    EXPECT_TRUE(scene.GetFrameRecords().empty());
    EXPECT_EQ(scene.GetRegistry().GetLiveCount(), RenderScene::kFrameRecordCapacity + 1);
}

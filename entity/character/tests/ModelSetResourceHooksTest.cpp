// The model-set manager's creation hooks: the entity's model-set file (named by its own table
// 251 row or through the table 251 id of its table 38 row) loads with it, declares its nodes'
// component types once loaded, and is built when the entity is made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/resource/ResourceCache.h"
#include "data/resource/ResourceFactory.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceRequestList.h"
#include "data/resource/ResourceRequestSet.h"
#include "entity/character/ModelSetBuilder.h"
#include "entity/character/ModelSetComponentManager.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/model/ModelSetNode.h"
#include "entity/model/ModelSetResource.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "tools/content/ModelSetWriter.h"
#include "tools/content/TableWriter.h"

namespace {

using entity_test::EntityFixture;

constexpr int32_t kHookSet = 82;
constexpr uint32_t kHookFileId = 5;
constexpr uint32_t kHookDefinitionRow = 3;
constexpr const char* kHookPath = "set/hook.ssb";
constexpr uint32_t kHookDefinitionTable = 38;

// A table 251 record whose name offset (word 2) points at the text after its four words.
std::vector<uint8_t> HookFileRecord(const char* name)
{
    std::vector<uint8_t> record = TableWriter::Record({0, 0, 16, 0});
    record.insert(record.end(), name, name + std::strlen(name) + 1);
    return record;
}

class ModelSetResourceHooksTest : public EntityFixture {
protected:
    void SetUp() override
    {
        BindComponentClass(55, &ModelSetComponentManager::Create);
        ModelSetComponent::SetBuildFunction(&model_set_build::Build);
        extraTables = {int32_t(ModelSetComponent::kModelSetTable), int32_t(ModelSetComponent::kVariantTable),
                       int32_t(ModelSetComponent::kFileTable), int32_t(kHookDefinitionTable)};
        EntityFixture::SetUp();
        ASSERT_EQ(resources->RegisterKind(ResourceFactory::Make(&CreateSsbResource), "ssb"), 0);
        TableWriter files(1);
        files.AddRow({kHookFileId}, HookFileRecord(kHookPath));
        files.AddRow({kHookFileId + 1}, HookFileRecord("set/absent.ssb"));
        Fill(ModelSetComponent::kFileTable, files);
        TableWriter definitions(1);
        definitions.AddRow({kHookDefinitionRow}, TableWriter::Record({0, 0, 0, kHookFileId}));
        Fill(kHookDefinitionTable, definitions);
        requestList = CreateWorldObject<ResourceRequestList>();
        g_resourceRequestList = requestList;
        g_resourceCache = CreateWorldObject<ResourceCache>();
        ASSERT_TRUE(g_resourceCache->Initialize());
    }
    void TearDown() override
    {
        if (resident != nullptr) {
            resident->Release();
        }
        EntityFixture::TearDown();
        g_resourceCache->Shutdown();
        DestroyWorldObject(g_resourceCache);
        g_resourceCache = nullptr;
        DestroyWorldObject(requestList);
        g_resourceRequestList = nullptr;
        if (file != nullptr) {
            file->Release();
        }
        ModelSetComponent::SetBuildFunction(nullptr);
        BindComponentClass(55, nullptr);
    }

    // The model-set file, loaded and kept in the resource cache.
    void LoadHookFile()
    {
        ModelSetWriter writer;
        writer.modelSetId = kHookSet;
        ModelSetWriter::Node node;
        node.kind = 2019;
        node.id = 7;
        writer.roots = {node};
        const std::vector<uint8_t> bytes = writer.Build();
        file = resources->LoadFromMemory(kHookPath, bytes.data(), bytes.size());
        ASSERT_NE(file, nullptr);
        resident = requestList->CreateKindRequest(1);
        resident->AddResource(file);
        requestList->CompleteReady();
    }
    Entity* Create(uint32_t originId, uint32_t creationFlags = kDefaultCreationFlags)
    {
        EntityCreateInfo request;
        request.originId = originId;
        request.creationFlags = creationFlags;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{originId, 0, 0});
        requestList->CompleteReady();
        return manager->CreateEntityNow(request);
    }

    ResourceRequestList* requestList = nullptr;
    ResourceRequestSet* resident = nullptr;
    Resource* file = nullptr;
};

TEST_F(ModelSetResourceHooksTest, TheFileIsNamedByTheOwnRowOrByTheDefinitionRowsId)
{
    OriginRows own;
    own.rows[kRowTable251] = FindTableRow(ModelSetComponent::kFileTable, kHookFileId);
    ASSERT_NE(ModelSetComponent::FindFileNameOf(own), nullptr);
    EXPECT_STREQ(ModelSetComponent::FindFileNameOf(own), kHookPath);
    OriginRows through;
    through.rows[kRowTable38] = FindTableRow(kHookDefinitionTable, kHookDefinitionRow);
    ASSERT_NE(ModelSetComponent::FindFileNameOf(through), nullptr);
    EXPECT_STREQ(ModelSetComponent::FindFileNameOf(through), kHookPath);
    EXPECT_EQ(ModelSetComponent::FindFileNameOf(OriginRows{}), nullptr);
    EXPECT_EQ(ModelSetComponent::FindFileName(0), nullptr);
    EXPECT_EQ(ModelSetComponent::FindFileName(99), nullptr);
}

TEST_F(ModelSetResourceHooksTest, ALoadedFileDeclaresItsTypesAndIsBuiltWhenTheEntityIsMade)
{
    LoadHookFile();
    ASSERT_EQ(file->GetResultState(), Resource::kResultLoaded);
    const auto* set = static_cast<const ModelSetResource*>(file);
    for (uint32_t originId : {(5u << 24) | kHookFileId, (4u << 24) | kHookDefinitionRow}) {
        Entity* entity = Create(originId);
        ASSERT_NE(entity, nullptr) << std::hex << originId;
        for (ComponentTypeIndex type = 1; type <= 96; ++type) {
            if (set->GetRequiredMask().Test(type)) {
                EXPECT_TRUE(entity->GetComponentMask().Test(type)) << "type " << type << " of origin " << std::hex << originId;
            }
        }
        auto* modelSet = entity->Get<ModelSetComponent>();
        ASSERT_NE(modelSet, nullptr);
        EXPECT_EQ(modelSet->modelSetId, kHookSet) << "built at creation";
        ASSERT_NE(modelSet->FindNode(7), nullptr);
        EXPECT_EQ(modelSet->flags & ModelSetComponent::kFlagKeepModel, 0u);
    }
    // A light creation keeps the model and declares the reduced set.
    Entity* light = Create((5u << 24) | kHookFileId, kDefaultCreationFlags | kCreateUseOptionVariant);
    ASSERT_NE(light, nullptr);
    auto* lightSet = light->Get<ModelSetComponent>();
    ASSERT_NE(lightSet, nullptr);
    EXPECT_NE(lightSet->flags & ModelSetComponent::kFlagKeepModel, 0u);
}

TEST_F(ModelSetResourceHooksTest, BuildingFromAFileIdWaitsForTheFileToBeLoaded)
{
    declaring.declare = {g_componentTypeIndex<ModelSetComponent>};
    Entity* entity = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(entity, nullptr);
    auto* modelSet = entity->Get<ModelSetComponent>();
    ASSERT_NE(modelSet, nullptr);
    EXPECT_FALSE(modelSet->BuildFromFileId(kHookFileId, false)) << "not loaded yet";
    EXPECT_FALSE(modelSet->BuildFromFileId(kHookFileId + 1, false)) << "never loaded";
    EXPECT_EQ(modelSet->modelSetId, 0);
    LoadHookFile();
    // A file being read again is not built from.
    file->SetLoadState(Resource::kLoadReading);
    EXPECT_FALSE(modelSet->BuildFromFileId(kHookFileId, false)) << "being replaced";
    file->SetLoadState(Resource::kLoadFinished);
    EXPECT_TRUE(modelSet->BuildFromFileId(kHookFileId, false));
    EXPECT_EQ(modelSet->modelSetId, kHookSet);
}

TEST_F(ModelSetResourceHooksTest, TheFileJoinsTheEntitysResourceRequest)
{
    LoadHookFile();
    auto* models = static_cast<ModelSetComponentManager*>(manager->GetComponentManager(g_componentTypeIndex<ModelSetComponent>));
    ASSERT_NE(models, nullptr);
    CharacterKeyContext context;
    context.rows.rows[kRowTable251] = FindTableRow(ModelSetComponent::kFileTable, kHookFileId);
    ResourceRequestSet* request = requestList->CreateKindRequest(1);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(models->CollectCharacterResources(CharacterResourceKey{(5u << 24) | kHookFileId, 0, 0}, context, request));
    ASSERT_EQ(request->GetCount(), 1u);
    EXPECT_EQ(request->GetResource(0), file);
    CharacterKeyContext none;
    EXPECT_TRUE(models->CollectCharacterResources(CharacterResourceKey{}, none, request));
    EXPECT_EQ(request->GetCount(), 1u) << "no file, nothing added";
    request->Release();
}

}  // namespace

namespace {

// The component once built: the fade component's bounds provider and move listener.
TEST_F(ModelSetResourceHooksTest, ABuiltSetFollowsTheTransformNodeAndGivesTheFadeItsBounds)
{
    LoadHookFile();
    declaring.declare = {g_componentTypeIndex<ModelSetComponent>, g_componentTypeIndex<FadeComponent>};
    Entity* entity = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(entity, nullptr);
    auto* modelSet = entity->Get<ModelSetComponent>();
    FadeComponent* fade = entity->Get<FadeComponent>();
    ASSERT_NE(modelSet, nullptr);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetBoundsProvider(), nullptr) << "not before a build";
    ASSERT_TRUE(modelSet->BuildFromFileId(kHookFileId, false));
    EXPECT_EQ(fade->GetBoundsProvider(), modelSet);

    SceneNode* root = modelSet->FindNode(0) != nullptr ? modelSet->FindNode(0)->GetSceneNode() : nullptr;
    ASSERT_NE(root, nullptr);
    const float at[3] = {1.0f, 2.0f, 3.0f};
    root->SetPosition(at);
    SceneNode* carrier = SceneNodePool::Get()->CreateNode(0);
    fade->OnTransformNodeChanged(carrier);
    EXPECT_EQ(root->GetParent(), carrier);
    EXPECT_FLOAT_EQ(root->GetPosition()[2], 3.0f) << "the local position is kept";

    manager->DestroyEntityNow(entity);
    carrier->Release();
}

TEST_F(ModelSetResourceHooksTest, SpawnedObjectsWidenTheBoundsAndDieWithTheModelSet)
{
    declaring.declare = {g_componentTypeIndex<ModelSetComponent>};
    Entity* owner = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(owner, nullptr);
    auto* modelSet = owner->Get<ModelSetComponent>();
    ASSERT_NE(modelSet, nullptr);
    declaring.declare = {};
    Entity* near = manager->CreateEntityNow(FreeRequest());
    Entity* far = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    WorldPosition base;
    owner->GetWorldPosition(&base);
    WorldPosition nearAt = base, farAt = base;
    nearAt.local.x += 2.0f;
    farAt.local.x += 10.0f;
    near->SetWorldPosition(nearAt);
    far->SetWorldPosition(farAt);

    BoundingSphere none;
    EXPECT_FALSE(modelSet->KeepOneCell());
    EXPECT_FALSE(modelSet->GetExtraSphere(&none));
    BoundingBox unit;
    unit.min = Vector3{-1.0f, -1.0f, -1.0f};
    unit.max = Vector3{1.0f, 1.0f, 1.0f};
    modelSet->AddSpawnedObject(near->GetId(), nearAt, unit);
    modelSet->AddSpawnedObject(far->GetId(), base, unit);  // its place is refreshed from the entity
    EXPECT_TRUE(modelSet->KeepOneCell());
    BoundingSphere merged;
    ASSERT_TRUE(modelSet->GetExtraSphere(&merged));
    // Spheres of radius sqrt(3) at x = 2 and x = 10 (relative to the owner).
    EXPECT_NEAR(merged.centre.x, 6.0f, 1e-4f);
    EXPECT_NEAR(merged.radius, 4.0f + std::sqrt(3.0f), 1e-4f);

    const EntityId nearId = near->GetId(), farId = far->GetId();
    manager->DestroyEntityNow(owner);
    RunUpdate();
    EXPECT_EQ(manager->FindEntity(nearId), nullptr) << "spawned entities go with the model set";
    EXPECT_EQ(manager->FindEntity(farId), nullptr);
}

}  // namespace

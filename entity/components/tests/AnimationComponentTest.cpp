#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "data/resource/CharacterFileSet.h"
#include "data/resource/CharacterLoaderCache.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceRequestSet.h"
#include "entity/character/CharacterResourceLoader.h"
#include "entity/character/DetailLevelComponent.h"
#include "entity/character/tests/CharacterFileTables.h"
#include "entity/components/AnimationCalls.h"
#include "entity/components/AnimationComponentManager.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/CharacterPreparation.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/StandInComponents.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/model/ExtendedModelResource.h"
#include "game/jobs/JobTable.h"
#include "game/services/CharacterSkinSystem.h"
#include "game/services/SkinRequestMap.h"
#include "game/loop/FrameStepRegistry.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/CharacterPhysicsScheduler.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsModule.h"
#include "platform/scene/SceneNode.h"
#include "render/GraphicsParameterManager.h"
#include "entity/character/CreationModelPreparation.h"
#include "entity/core/PreparedRenderModel.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"
#include "story/CharacterAnimationBinding.h"
#include "story/TimelineIdListRegistry.h"
#include "tools/content/ModelExtensionWriter.h"
#include "tools/content/PackWriter.h"

namespace {

using namespace entity_test;
namespace files = character_files_test;

constexpr uint32_t kAnimatedCharacter = (1u << 24) | files::kFilesCharacterRow;
constexpr int32_t kLocatorTable = 213;

class AnimationFixture : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterAnimationComponentClasses();
        ASSERT_TRUE(CharacterPhysicsManager::Create());
        g_characterLoaderCache = CreateWorldObject<CharacterLoaderCache>();
        g_resourceCache = CreateWorldObject<ResourceCache>();
        g_parallelForContextRegistry = new ParallelForContextRegistry();
        for (int32_t id : files::kCharacterFileTableIds) {
            if (id != 26 && id != 37 && id != 482) {
                extraTables.push_back(id);
            }
        }
        extraTables.push_back(kLocatorTable);
        extraTables.push_back(265);
        extraTables.push_back(742);
        EntityFixture::SetUp();
        ASSERT_TRUE(files::FillCharacterFileTables([&](uint32_t id, const TableWriter& writer) {
            Fill(id, writer);
            return true;
        }, {}, locatorFiles));
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        held.clear();
        delete g_parallelForContextRegistry;
        g_parallelForContextRegistry = nullptr;
        DestroyWorldObject(g_resourceCache);
        g_resourceCache = nullptr;
        DestroyWorldObject(g_characterLoaderCache);
        g_characterLoaderCache = nullptr;
        CharacterPhysicsManager::Destroy();
        BindComponentClass(3, nullptr);
    }

    // Makes every file of the character loaded (except the paths in `notLoaded`, which stay in
    // the cache still loading) and lists them in the resource cache.
    void LoadCharacterFiles(const std::vector<std::string>& notLoaded = {})
    {
        CharacterFileSet set;
        set.Clear();
        ASSERT_TRUE(CharacterResourceLoader::FromOriginId(kAnimatedCharacter).RequestWeaponTimelines(61, 62, 0, true, &set));
        std::vector<std::string> paths = {set.bodySkeletonPath, set.faceSkeletonPath, set.headSkeletonPath,
                                          set.faceExpressionPath, set.faceAnimationPackPath};
        for (const auto& p : set.modelPath) paths.push_back(p);
        for (const auto& p : set.animationEntryPath) paths.push_back(p);
        for (const auto& p : set.levelOfDetailPath) paths.push_back(p);
        for (const auto& p : set.featurePath) paths.push_back(p);
        for (const auto& p : set.kdibPath) paths.push_back(p);
        for (const auto& p : set.commonTimelinePackPath) paths.push_back(p);
        for (const auto& p : set.weaponTimelinePackPath) paths.push_back(p);
        for (uint32_t i = 0; i < locatorFiles; ++i) {
            paths.push_back("chara/loc" + std::to_string(i) + ".lcb");
        }
        paths.push_back("effect/chara/c0012.eff");
        auto listed = std::make_unique<ResourceRequestSet>();
        for (const std::string& path : paths) {
            if (path.empty()) {
                continue;
            }
            bool loaded = true;
            for (const std::string& skip : notLoaded) {
                loaded = loaded && skip != path;
            }
            const bool model = path.size() > 4 && path.compare(path.size() - 4, 4, ".mdl") == 0;
            if (loaded && model && modelsAsModels) {
                ModelResource* resource = new ModelResource();
                if (!modelExtension.empty()) {
                    resource->Release();
                    auto* extended = new ExtendedModelResource();
                    extended->AttachExtension(modelExtension.data(), static_cast<uint32_t>(modelExtension.size()));
                    resource = extended;
                }
                resource->SetPath(path.c_str());
                resource->SetLoadState(Resource::kLoadFinished);
                resource->SetResultState(Resource::kResultLoaded);
                listed->AddResource(resource);
                resource->Release();
            } else if (loaded) {
                // One locator record per file: id 7, name "n_loc" inside the record.
                std::vector<uint8_t> bytes(64, 0);
                const uint32_t id = 7;
                const int32_t nameAt = 40;
                std::memcpy(bytes.data(), &id, 4);
                std::memcpy(bytes.data() + 4, &nameAt, 4);
                std::memcpy(bytes.data() + nameAt, "n_loc", 6);
                if (path.size() > 4 && path.compare(path.size() - 4, 4, ".pac") == 0) {
                    PackWriter pack;
                    pack.AddStored("chara/timeline/t.anmb", std::vector<uint8_t>(16, 1));
                    bytes = pack.Build();
                }
                // Memory for this load only: the fixture keeps the table loads waiting.
                g_availableMemory = UINT64_MAX;
                Resource* resource = resources->LoadFromMemory(path.c_str(), bytes.data(), bytes.size());
                g_availableMemory = 0;
                ASSERT_NE(resource, nullptr) << path;
                listed->AddResource(resource);
                resource->Release();
            } else {
                auto* loading = new Resource();
                loading->SetPath(path.c_str());
                listed->AddResource(loading);
                loading->Release();
            }
        }
        g_resourceCache->OnRequestCompleted(listed.get());
        held.push_back(std::move(listed));
    }

    // Lists in the resource cache the `loaded` paths, each loaded with `bytes`, and `loading`,
    // which stays loading.
    void ListInCache(std::initializer_list<const char*> loaded, const std::vector<uint8_t>& bytes, const char* loading)
    {
        auto listed = std::make_unique<ResourceRequestSet>();
        for (const char* path : loaded) {
            g_availableMemory = UINT64_MAX;
            Resource* file = resources->LoadFromMemory(path, bytes.data(), bytes.size());
            g_availableMemory = 0;
            ASSERT_NE(file, nullptr) << path;
            listed->AddResource(file);
            file->Release();
        }
        auto* pending = new Resource();
        pending->SetPath(loading);
        listed->AddResource(pending);
        pending->Release();
        g_resourceCache->OnRequestCompleted(listed.get());
        held.push_back(std::move(listed));
    }

    // The key's shared resources as the entity manager requests them (the file set is kept in
    // the loader cache), then the entity.
    Entity* BuildCharacter(uint32_t originId = kAnimatedCharacter)
    {
        EntityCreateInfo request;
        request.originId = originId;
        const CharacterResourceKey key{originId, 0, 0};
        CharacterKeyContext context;
        manager->ResolveKeyRows(key, &context);
        ResourceRequestSet files;
        EXPECT_TRUE(Animations().CollectCharacterResources(key, context, &files));
        manager->GetCharacterResourceCache().Acquire(key);
        return manager->CreateEntityNow(request);
    }

    AnimationComponentManager& Animations() const
    {
        return *static_cast<AnimationComponentManager*>(manager->GetComponentManagers().Manager(3));
    }

    void RunSteps(int64_t delta)
    {
        for (FrameStep step : AnimationComponentManager::FrameSteps()) {
            const FrameDelegate* delegate = FindFrameStep(step);
            ASSERT_NE(delegate, nullptr);
            DeltaTimer timer;
            timer.delta = delta;
            delegate->Invoke(timer);
        }
    }

    uint32_t locatorFiles = 0;
    // Model files become model resources (else plain resources, of which no model is made).
    bool modelsAsModels = false;
    // With bytes: every model carries this extension block (read in place).
    std::vector<uint8_t> modelExtension;
    std::vector<std::unique_ptr<ResourceRequestSet>> held;
};

TEST_F(AnimationFixture, ACharacterBindsItsLoadedFiles)
{
    LoadCharacterFiles();
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    AnimationComponent* animation = entity->Get<AnimationComponent>();
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(entity->GetComponentMask().Test(g_componentTypeIndex<ModelComponent>));
    EXPECT_TRUE(entity->GetComponentMask().Test(g_componentTypeIndex<LocatorComponent>));
    CharacterAnimationBinding* binding = animation->GetBinding();
    ASSERT_NE(binding, nullptr);
    PhysicsCharacter* physics = binding->GetPhysicsCharacter();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->GetSkeletonCount(), 3u);
    EXPECT_EQ(physics->GetAnimationEntryMask(), (1u << 3) | (1u << 7));
    EXPECT_EQ(physics->GetLodDataMask(), 0x1Eu) << "levels 1 to 4";
    // Kinds 0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13 and 14; 13 has no file (feature id 40).
    EXPECT_EQ(physics->GetFeatureMask(), 0x7FDBu);
    EXPECT_EQ(physics->GetFinishCount(), 1u);
    CharacterFileSet set;
    set.Clear();
    ASSERT_TRUE(CharacterResourceLoader::FromOriginId(kAnimatedCharacter).RequestWeaponTimelines(61, 62, 0, true, &set));
    uint32_t packs = 0;
    for (const char* pack : {set.commonTimelinePackPath[0], set.commonTimelinePackPath[1], set.weaponTimelinePackPath[0],
                             set.weaponTimelinePackPath[1], set.faceAnimationPackPath, set.headAnimationPackPath}) {
        packs += CharacterFileSet::IsEmpty(pack) ? 0 : 1;
    }
    EXPECT_GT(packs, 0u);
    EXPECT_EQ(physics->GetBoundAnimationCount(), packs) << "the one animation of each pack";
    const CharacterTimelinePlayer& player = animation->GetTimelinePlayer();
    ASSERT_EQ(player.GetEffectResourceCount(), 2u) << "the variant's effect list";
    ASSERT_NE(player.GetEffectResource(0), nullptr);
    EXPECT_STREQ(player.GetEffectResource(0)->GetPath(), "effect/chara/c0012.eff");
    EXPECT_EQ(player.GetEffectResource(1), nullptr) << "an empty name keeps its empty place";
    EXPECT_EQ(physics->GetResetCount(), 1u) << "the pose reset asked for by the attachment";
    for (Resource* model : binding->models) {
        EXPECT_NE(model, nullptr);
    }
    EXPECT_EQ(binding->characterNumber, files::kFilesSkeletonNumber);
    EXPECT_NE(binding->flags & CharacterAnimationBinding::kFlagSetFlag, 0u);
    EXPECT_EQ(animation->GetModeWord(), 3);
    EXPECT_EQ(animation->GetTimelinePlayer().GetSetupTimelineId(), 901u);
    EXPECT_EQ(animation->GetTimelinePlayer().GetPlayedTimelineId(), 900u);
    EXPECT_NE(g_characterLoaderCache->Find(CharacterResourceKey{kAnimatedCharacter, 0, 0}, false), nullptr)
        << "the file set is kept with the key's resources";
}

TEST_F(AnimationFixture, ACharacterComponentTakesTheBoundAnimationsTimelinePlayerUntilShutdown)
{
    LoadCharacterFiles();
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    AnimationComponent* animation = entity->Get<AnimationComponent>();
    ASSERT_NE(animation, nullptr);
    CharacterComponent character;
    ASSERT_TRUE(character.Initialize(ComponentBuildContext{entity, nullptr, nullptr}));
    EXPECT_EQ(character.GetBoundAnimation(), animation);
    EXPECT_EQ(character.GetTimelinePlayer(), &animation->GetTimelinePlayer());
    character.Shutdown(entity);
    EXPECT_EQ(character.GetTimelinePlayer(), nullptr);
}

TEST_F(AnimationFixture, AFaceSkeletonStillLoadingFailsTheCreation)
{
    LoadCharacterFiles({"animation/chara/c0012/skeleton/face/f0003/face.skl"});
    EXPECT_EQ(BuildCharacter(), nullptr);
}

TEST_F(AnimationFixture, OnlyTheFirstSixLocatorFilesAreBound)
{
    TearDown();
    locatorFiles = 7;
    SetUp();
    LoadCharacterFiles();
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->Get<AnimationComponent>()->GetBoundLocatorCount(), 6u);
}

TEST_F(AnimationFixture, OriginNineTakesItsSourcesFiles)
{
    LoadCharacterFiles();
    Entity* source = BuildCharacter();
    ASSERT_NE(source, nullptr);
    // Origin 9 is a row of data table 40 like any other kind-0 origin.
    TableWriter props(1);
    props.AddRow({kPropRow}, TableWriter::Record({0, 1}));
    props.AddRow({9}, TableWriter::Record({0, 1}));
    Fill(40, props);
    EntityCreateInfo copy;
    copy.originId = 9;
    copy.sourceEntityId = source->GetId();
    Entity* entity = manager->CreateEntityNow(copy);
    ASSERT_NE(entity, nullptr);
    AnimationComponent* animation = entity->Get<AnimationComponent>();
    ASSERT_NE(animation, nullptr) << "origin 9 gets the component without any row";
    EXPECT_EQ(animation->GetKey().originId, kAnimatedCharacter);
    EXPECT_EQ(animation->GetBinding()->GetPhysicsCharacter()->GetSkeletonCount(), 3u);

    copy.sourceEntityId = 0x7FFFFF;
    EXPECT_EQ(manager->CreateEntityNow(copy), nullptr) << "a source that is gone";
}

TEST_F(AnimationFixture, TeleportsAskForPoseResets)
{
    LoadCharacterFiles();
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    AnimationComponent& animation = *entity->Get<AnimationComponent>();
    CharacterBodyComponent body;
    struct Case {
        int32_t hold;
        uint32_t reason;
        uint32_t before;
        uint32_t after;
    } cases[] = {
        {0, 1, 0, AnimationComponent::kPoseResetRequested | AnimationComponent::kFullPoseReset},
        {0, 2, AnimationComponent::kFullPoseReset, AnimationComponent::kPoseResetRequested},
        {1, 2, 0, 0},
        {1, 1, 0, AnimationComponent::kPoseResetRequested | AnimationComponent::kFullPoseReset},
    };
    for (const Case& c : cases) {
        animation.hold = c.hold;
        animation.flags = c.before;
        animation.OnBodyEvent(body, c.reason);
        EXPECT_EQ(animation.flags, c.after) << "hold " << c.hold << " reason " << c.reason;
    }
}

TEST_F(AnimationFixture, TheStepsDriveTheSchedulerInItsOrder)
{
    ASSERT_TRUE(PhysicsModule::Start());
    LoadCharacterFiles();
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    g_characterPhysicsScheduler->ClearRecord();
    RunSteps(10000);
    EXPECT_EQ(g_characterPhysicsScheduler->GetRecord(), (std::vector<uint8_t>{24, 18, 4, 23, 5, 11, 10, 6, 7, 9, 12, 22}));
    EXPECT_EQ(PhysicsModule::Get()->GetStatisticsFlushCount(), 1u);
    EXPECT_TRUE(Animations().WasTimeAdvanced());
    PhysicsCharacter* physics = entity->Get<AnimationComponent>()->GetBinding()->GetPhysicsCharacter();
    EXPECT_EQ(physics->GetScheduledCount(), 1u);
    EXPECT_FALSE(entity->HasFlag(0x1000));
    const CharacterTimelinePlayer& player = entity->Get<AnimationComponent>()->GetTimelinePlayer();
    EXPECT_EQ(player.GetAdvanceCount(), 1u);
    EXPECT_EQ(player.GetEventDispatchCount(), 1u);
    EXPECT_EQ(player.GetStepCount(), 1u);
    EXPECT_TRUE(player.GetLayersAdvanced());
    PhysicsModule::Stop();
}

TEST_F(AnimationFixture, WhilePausedNoTimeAdvances)
{
    LoadCharacterFiles();
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    RunSteps(0);
    EXPECT_FALSE(Animations().WasTimeAdvanced());
    EXPECT_EQ(g_characterPhysicsScheduler->GetLastTimeStep(), 0.0f);
    const CharacterTimelinePlayer& player = entity->Get<AnimationComponent>()->GetTimelinePlayer();
    EXPECT_FALSE(player.GetLayersAdvanced());
    EXPECT_EQ(player.GetLayerNoticeCount(), 1u);
    EXPECT_EQ(player.GetTrackSeconds(), 0.0);
}

TEST_F(AnimationFixture, WithNoLiveComponentsNoCallIsTaken)
{
    RunSteps(10000);
    EXPECT_EQ(posted_call_detail::g_poolOf<AnimationUpdateCall>.load(), nullptr);
    EXPECT_EQ(posted_call_detail::g_poolOf<AnimationTimelineEventCall>.load(), nullptr);
    EXPECT_EQ(posted_call_detail::g_poolOf<AnimationTimelineStepCall>.load(), nullptr);
    EXPECT_EQ(posted_call_detail::g_poolOf<AnimationPositionSyncCall>.load(), nullptr);
    EXPECT_EQ(g_characterPhysicsScheduler->GetRecord().size(), 12u) << "the scheduler's stages still run";
}

TEST_F(AnimationFixture, AnObjectRowBringsTheModelLocatorAndDetailLevelTypes)
{
    ComponentMask mask;
    OriginRows rows;
    const DataRow* object = FindTableRow(37, files::kFilesObjectRow);
    ASSERT_NE(object, nullptr);
    rows.rows[kRowTable37] = object;
    EntityCreateInfo request;
    request.originId = (2u << 24) | files::kFilesObjectRow;
    Animations().DeclareComponentTypes(mask, request, rows);
    for (ComponentTypeIndex type : {g_componentTypeIndex<AnimationComponent>, g_componentTypeIndex<ModelComponent>,
                                    g_componentTypeIndex<LocatorComponent>, g_componentTypeIndex<DetailLevelComponent>}) {
        EXPECT_TRUE(mask.Test(type)) << type;
    }
    ComponentMask none;
    EntityCreateInfo free;
    free.originId = 7;
    Animations().DeclareComponentTypes(none, free, OriginRows());
    EXPECT_FALSE(none.Test(g_componentTypeIndex<AnimationComponent>));
    free.originId = 9;
    Animations().DeclareComponentTypes(none, free, OriginRows());
    EXPECT_TRUE(none.Test(g_componentTypeIndex<AnimationComponent>));
}

TEST_F(AnimationFixture, LightingIsSampledAtLocator1131AndTheNodeFollowsLocator1011)
{
    TableWriter locatorRows(1);
    for (uint32_t id = 1000; id < 1200; ++id) {
        locatorRows.AddRow({id}, TableWriter::Record({id, 0, 0, 0}));
    }
    Fill(kLocatorTable, locatorRows);
    LoadCharacterFiles();
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    AnimationComponent* animation = entity->Get<AnimationComponent>();
    LocatorComponent* locators = entity->Get<LocatorComponent>();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(locators, nullptr);
    ASSERT_NE(animation->GetSceneNode(), nullptr);
    DeltaTimer timer;

    // Without a graphics parameter manager the sample stays the default.
    animation->lightingSample[0] = 0.25f;
    Animations().SampleLighting(timer);
    EXPECT_FLOAT_EQ(animation->lightingSample[0], 1.0f);
    EXPECT_EQ(animation->lightingHandle, 0u);

    GraphicsParameterManager graphics;
    g_graphicsParameterManager = &graphics;
    const float dusk[4] = {0.5f, 0.4f, 0.3f, 1.0f};
    graphics.SetWorldLighting(entity->GetWorldIndex(), dusk);
    Animations().SampleLighting(timer);
    EXPECT_FLOAT_EQ(animation->lightingSample[1], 0.4f);
    EXPECT_EQ(animation->lightingHandle, uint64_t{entity->GetWorldIndex()} + 1);
    Vector3 point = animation->GetLightingSamplePoint();
    EXPECT_FLOAT_EQ(point.y, 0.0f) << "no locator and no collision body: the origin";
    ASSERT_NE(entity->GetSceneNode(), nullptr);
    entity->GetSceneNode()->SetScale(1.0f);  // locator offsets scale with the entity
    ASSERT_TRUE(locators->GetSet().Add(1131, nullptr, "", Vector3{0.0f, 1.5f, 0.25f}, Vector3{}));
    locators->GetSet().ClearComputed();
    point = animation->GetLightingSamplePoint();
    EXPECT_FLOAT_EQ(point.y, 1.5f);
    EXPECT_FLOAT_EQ(point.z, 0.25f);
    g_graphicsParameterManager = nullptr;

    const float* placed = animation->GetSceneNode()->GetPosition();
    const float before[3] = {placed[0], placed[1], placed[2]};
    Animations().PlaceSceneNodes(timer);
    EXPECT_FLOAT_EQ(placed[1], before[1]) << "no locator 1011: the node stays";
    ASSERT_TRUE(locators->GetSet().Add(1011, nullptr, "", Vector3{0.2f, 0.9f, 0.0f}, Vector3{}));
    Animations().PlaceSceneNodes(timer);
    EXPECT_FLOAT_EQ(placed[0], 0.2f);
    EXPECT_FLOAT_EQ(placed[1], 0.9f);
}

TEST_F(AnimationFixture, TimelinePacksBindOnlyTheirAnimationsAndAnimationPacksEverything)
{
    // Two packs, each with an animation and a member of another kind; one pack still loading.
    PackWriter writer;
    writer.AddStored("chara/x/walk.anmb", std::vector<uint8_t>(16, 1));
    writer.AddStored("chara/x/notes.lmb", std::vector<uint8_t>(16, 2));
    const std::vector<uint8_t> bytes = writer.Build();
    ListInCache({"chara/p/common.pac", "chara/p/face.pac"}, bytes, "chara/p/weapon.pac");

    CharacterFileSet set;
    set.Clear();
    std::strcpy(set.commonTimelinePackPath[1], "chara/p/common.pac");
    std::strcpy(set.weaponTimelinePackPath[0], "chara/p/weapon.pac");
    std::strcpy(set.faceAnimationPackPath, "chara/p/face.pac");
    CharacterAnimationBinding binding;
    ASSERT_NE(binding.GetPhysicsCharacter(), nullptr);
    AnimationComponent::BindAnimationPacks(set, binding);
    EXPECT_EQ(binding.GetPhysicsCharacter()->GetBoundAnimationCount(), 3u)
        << "the timeline pack's animation and both members of the face pack; nothing of the loading pack";
}

// The world's map timelines: the list of the first timeline set the world's entry names for the
// character, whose loaded animations are bound; names still loading or not in the cache are not.
TEST_F(AnimationFixture, MapTimelinesBindTheLoadedAnimationsOfTheWorldsList)
{
    std::vector<uint8_t> list(8 + 3 * 128, 0);
    const int32_t count = 3;
    std::memcpy(list.data() + 4, &count, 4);
    const char* names[3] = {"chara/map/wave.anmb", "chara/map/bow.anmb", "chara/map/absent.anmb"};
    for (uint32_t i = 0; i < 3; ++i) {
        std::memcpy(list.data() + 8 + 128 * i, names[i], std::strlen(names[i]) + 1);
    }
    ListInCache({"chara/map/timeline/m000012/s0003/timeline_c0012.aml", names[0]}, list, names[1]);

    CharacterFileSet set;
    set.Clear();
    set.skeletonCharacterNumber = files::kFilesSkeletonNumber;
    set.timelineSetRow[0] = 90;  // timeline set number 5
    set.timelineSetRow[1] = 91;  // timeline set number 6
    Entity entity(1, kAnimatedCharacter, nullptr);
    CharacterAnimationBinding binding;
    ASSERT_NE(binding.GetPhysicsCharacter(), nullptr);
    AnimationComponent::BindMapTimelines(entity, set, binding);
    EXPECT_EQ(binding.GetPhysicsCharacter()->GetBoundAnimationCount(), 0u) << "no registry";

    g_timelineIdListRegistry = CreateWorldObject<TimelineIdListRegistry>();
    TimelineIdListRegistry& registry = *g_timelineIdListRegistry;
    registry.SetMapEntry(entity.GetWorldIndex(), 12, 3);
    AnimationComponent::BindMapTimelines(entity, set, binding);
    EXPECT_EQ(binding.GetPhysicsCharacter()->GetBoundAnimationCount(), 0u) << "the world lists nothing for the character";
    ASSERT_TRUE(registry.AddTimeline(entity.GetWorldIndex(), files::kFilesSkeletonNumber, 6));
    EXPECT_FALSE(registry.AddTimeline(entity.GetWorldIndex() + 1, files::kFilesSkeletonNumber, 6)) << "a world without an entry";
    AnimationComponent::BindMapTimelines(entity, set, binding);
    EXPECT_EQ(binding.GetPhysicsCharacter()->GetBoundAnimationCount(), 1u)
        << "set B's list: the loaded animation only";
    DestroyWorldObject(g_timelineIdListRegistry);
}

// The manager listens to the character skin system (the service that prepares characters
// outside entity creation) from its start to its release and adds a described character's files
// to the service's request: the models and timelines of the character, nothing for a
// description whose origin row is missing or of another kind.
class PartyAnimationFixture : public AnimationFixture {
protected:
    void SetUp() override
    {
        SkinRequestMap::SetRequestMaker([]() -> ResourceRequestSet* { return new ResourceRequestSet(4); });
        g_characterSkinSystem = CreateWorldObject<CharacterSkinSystem>();
        AnimationFixture::SetUp();
    }
    void TearDown() override
    {
        AnimationFixture::TearDown();
        EXPECT_EQ(CountRequested({kAnimatedCharacter, files::kFilesCharacterId, files::kFilesVariant, 0, 0}), 0u)
            << "the released manager no longer listens";
        DestroyWorldObject(g_characterSkinSystem);
        SkinRequestMap::SetRequestMaker(nullptr);
    }
    // The count of files the skin system's request for the key holds.
    static uint64_t CountRequested(const SkinKey& key)
    {
        SkinRequestMap& requests = g_characterSkinSystem->GetRequestMap();
        requests.Acquire(key);
        const SkinRequestMap::Entry* entry = requests.Find(key);
        const uint64_t count = entry != nullptr && entry->request != nullptr ? entry->request->GetCount() : 0;
        requests.Release(key, true);
        return count;
    }
};

TEST_F(PartyAnimationFixture, DescribedCharactersAreRequestedThroughTheSkinSystem)
{
    const SkinKey character{kAnimatedCharacter, files::kFilesCharacterId, files::kFilesVariant, 0, 0};
    SkinRequestMap& requests = g_characterSkinSystem->GetRequestMap();
    requests.Acquire(character);
    const SkinRequestMap::Entry* entry = requests.Find(character);
    ASSERT_TRUE(entry != nullptr && entry->request != nullptr);
    const uint64_t count = entry->request->GetCount();
    ASSERT_GT(count, 0u);
    Resource* first = entry->request->GetResource(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->GetPath()), "chara/c0012/model/body/b0005/body_a.mdl");
    first->Release();
    EXPECT_TRUE(requests.IsRequestReady(character)) << "the manager has nothing of its own to wait for";
    requests.Release(character, true);
    EXPECT_EQ(CountRequested({(2u << 24) | files::kFilesObjectRow, files::kFilesCharacterId, files::kFilesVariant, 0, 0}),
              count)
        << "an object of the same character and variant: described characters get no timelines either way";
    EXPECT_EQ(CountRequested({(1u << 24) | 99, files::kFilesCharacterId, files::kFilesVariant, 0, 0}), 0u)
        << "a missing character row";
    EXPECT_EQ(CountRequested({(7u << 24) | 1, files::kFilesCharacterId, files::kFilesVariant, 0, 0}), 0u)
        << "kind 7 is not prepared this way";
}

TEST_F(AnimationFixture, AFeatureProfileNarrowsAnObjectsFeatures)
{
    // Table 265: profile 5 applies (+8 set), profile 6 does not. Table 742: profile 4 (the
    // default) lists ids 32 and 40; profile 9 lists 27 and an id no kind has.
    TableWriter profiles(1);
    profiles.AddRow({5}, TableWriter::Record({5, 0, 1}));
    profiles.AddRow({6}, TableWriter::Record({6, 0, 0}));
    Fill(265, profiles);
    TableWriter lists(1);
    lists.AddRow({4}, TableWriter::Record({4, 32, 40, 32, 32, 32, 32, 32, 32, 32, 32}));
    lists.AddRow({9}, TableWriter::Record({9, 27, 99, 27, 27, 27, 27, 27, 27, 27, 27}));
    Fill(742, lists);

    EntityCreateInfo info;
    info.originId = (2u << 24) | files::kFilesObjectRow;
    struct Case {
        uint32_t originKind;
        uint32_t profile;
        uint16_t mask;
        const char* why;
    } cases[] = {
        {2, 5, static_cast<uint16_t>((1u << 1) | (1u << 13)), "id 32 gives kind 1 (not 12), id 40 kind 13"},
        {2, 6, 0xFFFF, "a profile without +8 leaves the mask"},
        {2, 0, 0xFFFF, "no profile"},
        {1, 5, 0xFFFF, "only object entities"},
        {2, 77, 0xFFFF, "a profile without a row"},
    };
    for (const Case& c : cases) {
        info.originId = (c.originKind << 24) | files::kFilesObjectRow;
        info.variationId = c.profile;
        CharacterAnimationBinding binding;
        AnimationComponent::ComputeFeatureMask(info, binding);
        EXPECT_EQ(binding.featureMask, c.mask) << c.why;
    }
}

TEST_F(AnimationFixture, AMissingFeatureListSetsBitZero)
{
    TableWriter profiles(1);
    profiles.AddRow({5}, TableWriter::Record({5, 0, 1}));
    Fill(265, profiles);
    TableWriter lists(1);
    lists.AddRow({1}, TableWriter::Record({1, 32}));
    Fill(742, lists);  // no row for the object's profile: its ten values read as 0
    EntityCreateInfo info;
    info.originId = (2u << 24) | files::kFilesObjectRow;
    info.variationId = 5;
    CharacterAnimationBinding binding;
    AnimationComponent::ComputeFeatureMask(info, binding);
    EXPECT_EQ(binding.featureMask, 1u);
}

TEST_F(AnimationFixture, EveryLoadedModelBecomesAModelOfItsSlotUnderTheComponentsNode)
{
    RenderScene scene;
    GraphicsParameterManager graphics;
    g_graphicsParameterManager = &graphics;
    modelsAsModels = true;
    LoadCharacterFiles();
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    AnimationComponent* animation = entity->Get<AnimationComponent>();
    CharacterAnimationBinding* binding = animation->GetBinding();
    ASSERT_NE(binding, nullptr);
    const uint32_t parts[4] = {2, 4, 8, 6};
    uint32_t made = 0;
    for (uint32_t slot = 0; slot < 4; ++slot) {
        RenderModelComponent* model = binding->instances[slot];
        if (binding->models[slot] == nullptr) {
            EXPECT_EQ(model, nullptr) << slot;
            continue;
        }
        ASSERT_NE(model, nullptr) << slot;
        ++made;
        EXPECT_EQ(model->slot, static_cast<int32_t>(slot));
        EXPECT_EQ(model->GetSceneNode(), animation->GetSceneNode());
        ASSERT_NE(model->GetRenderObject(), nullptr);
        EXPECT_EQ(model->GetRenderObject()->GetRenderFlags() & 0xEu, parts[slot]) << slot;
    }
    EXPECT_GT(made, 0u);
    EXPECT_EQ(entity->Get<ModelComponent>()->GetModels().size(), size_t{made});
    manager->DestroyEntityNow(entity);
    g_graphicsParameterManager = nullptr;
}

TEST_F(AnimationFixture, ModelsBuiltAheadOfTheCharacterAreAdoptedIntoTheirSlots)
{
    RenderScene scene;
    GraphicsParameterManager graphics;
    g_graphicsParameterManager = &graphics;
    modelsAsModels = true;
    LoadCharacterFiles();
    // The character's creation is queued; its models are prepared under its request id.
    EntityCreateInfo request;
    request.originId = kAnimatedCharacter;
    request.creationRequestId = manager->QueueCreateEntity(request);
    ASSERT_NE(request.creationRequestId, 0u);
    EXPECT_FALSE(PrepareCreationModels(request)) << "the character's file set is not cached yet";
    const CharacterResourceKey key{kAnimatedCharacter, 0, 0};
    CharacterKeyContext context;
    manager->ResolveKeyRows(key, &context);
    ResourceRequestSet files;
    ASSERT_TRUE(Animations().CollectCharacterResources(key, context, &files));
    manager->GetCharacterResourceCache().Acquire(key);
    EXPECT_FALSE(AreCreationModelsPrepared(request));

    ASSERT_TRUE(PrepareCreationModels(request));
    RenderModelRequestList& list = manager->GetRenderModelRequests();
    EXPECT_FALSE(AreCreationModelsPrepared(request)) << "the requests wait for the list's open phase";
    list.Open();
    list.CleanUp();
    EXPECT_TRUE(AreCreationModelsPrepared(request));
    const uint32_t built = graphics.GetModelPool().GetLiveCount();
    ASSERT_GT(built, 0u);

    // A model built for slot 0 of another creation from a resource that is not its body model.
    auto* other = new ModelResource();
    other->SetPath("chara/other.mdl");
    other->SetLoadState(Resource::kLoadFinished);
    other->SetResultState(Resource::kResultLoaded);
    EntityCreateInfo secondRequest = request;
    secondRequest.creationRequestId = manager->QueueCreateEntity(request);
    ASSERT_TRUE(RequestPreparedModel(secondRequest.creationRequestId, 0, other, 1, false));
    other->Release();
    list.CleanUp();
    ASSERT_EQ(graphics.GetModelPool().GetLiveCount(), built + 1);

    Entity* entity = manager->CreateQueuedEntityNow(request.creationRequestId, request);
    ASSERT_NE(entity, nullptr);
    CharacterAnimationBinding* binding = entity->Get<AnimationComponent>()->GetBinding();
    ASSERT_NE(binding, nullptr);
    uint32_t made = 0;
    for (uint32_t slot = 0; slot < 4; ++slot) {
        if (RenderModelComponent* model = binding->instances[slot]) {
            ++made;
            EXPECT_EQ(model->slot, static_cast<int32_t>(slot));
            EXPECT_EQ(model->GetSceneNode(), entity->Get<AnimationComponent>()->GetSceneNode());
            EXPECT_EQ(model->GetResource(), binding->models[slot]);
        }
    }
    EXPECT_EQ(made, built);
    EXPECT_EQ(graphics.GetModelPool().GetLiveCount(), built + 1) << "the prepared models were adopted, none made";
    EXPECT_EQ(list.GetIndexedCount(), 1u) << "the character's models were taken out; the other creation's waits";

    Entity* second = manager->CreateQueuedEntityNow(secondRequest.creationRequestId, secondRequest);
    ASSERT_NE(second, nullptr);
    RenderModelComponent* body = second->Get<AnimationComponent>()->GetBinding()->instances[0];
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->GetResource(), static_cast<const ModelResource*>(nullptr));
    EXPECT_NE(std::string(body->GetResource()->GetPath()), "chara/other.mdl") << "a model of another resource is not adopted";
    EXPECT_EQ(graphics.GetModelPool().GetLiveCount(), 2 * built) << "it is dropped, and the second character made its own";
    manager->DestroyEntityNow(second);
    manager->DestroyEntityNow(entity);
    g_graphicsParameterManager = nullptr;
}

TEST_F(AnimationFixture, LocatorsOfTheModelsAndTheLocatorFilesHangOnTheBinding)
{
    TearDown();
    locatorFiles = 1;
    SetUp();
    TableWriter locatorRows(1);
    for (uint32_t id : {7u, 1005u}) {
        locatorRows.AddRow({id}, TableWriter::Record({id, 0, 0, 0}));
    }
    Fill(kLocatorTable, locatorRows);
    ModelExtensionWriter writer;
    ModelExtensionWriter::Section records;
    records.type = 9;
    records.records.push_back({"n_hand",
                               {0, 0, std::bit_cast<int32_t>(0.5f), std::bit_cast<int32_t>(0.25f),
                                std::bit_cast<int32_t>(1.5f), std::bit_cast<int32_t>(-2.0f)},
                               1005});
    writer.sections.push_back(records);
    modelExtension = writer.Build();
    RenderScene scene;
    GraphicsParameterManager graphics;
    g_graphicsParameterManager = &graphics;
    modelsAsModels = true;
    LoadCharacterFiles();
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    CharacterAnimationBinding* binding = entity->Get<AnimationComponent>()->GetBinding();
    ASSERT_NE(binding->instances[0], nullptr);
    LocatorSet& set = entity->Get<LocatorComponent>()->GetSet();
    EXPECT_EQ(set.GetCount(), 2u) << "the file's locator and the one every model lists";
    const LocatorRecord* fromModel = set.Find(1005);
    ASSERT_NE(fromModel, nullptr);
    EXPECT_EQ(fromModel->source, binding);
    EXPECT_FLOAT_EQ(fromModel->rotation.z, 0.5f);
    EXPECT_FLOAT_EQ(fromModel->offset.x, 0.25f);
    EXPECT_FLOAT_EQ(fromModel->offset.z, -2.0f);
    const LocatorRecord* fromFile = set.Find(7);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->source, binding);
    manager->DestroyEntityNow(entity);
    g_graphicsParameterManager = nullptr;
}

TEST_F(AnimationFixture, AModelStillLoadingLeavesTheCharacterWithoutModels)
{
    RenderScene scene;
    GraphicsParameterManager graphics;
    g_graphicsParameterManager = &graphics;
    modelsAsModels = true;
    CharacterFileSet set;
    set.Clear();
    ASSERT_TRUE(CharacterResourceLoader::FromOriginId(kAnimatedCharacter).RequestWeaponTimelines(61, 62, 0, true, &set));
    LoadCharacterFiles({set.modelPath[1]});
    Entity* entity = BuildCharacter();
    ASSERT_NE(entity, nullptr);
    CharacterAnimationBinding* binding = entity->Get<AnimationComponent>()->GetBinding();
    for (RenderModelComponent* model : binding->instances) {
        EXPECT_EQ(model, nullptr);
    }
    EXPECT_EQ(entity->Get<ModelComponent>()->GetModels().size(), 0u);
    manager->DestroyEntityNow(entity);
    g_graphicsParameterManager = nullptr;
}

TEST_F(AnimationFixture, AMissingRowFailsTheRequestAndTheCreation)
{
    LoadCharacterFiles();
    ResourceRequestSet request;
    CharacterKeyContext context;
    manager->ResolveKeyRows(CharacterResourceKey{(1u << 24) | 99, 0, 0}, &context);
    EXPECT_FALSE(Animations().CollectCharacterResources(CharacterResourceKey{(1u << 24) | 99, 0, 0}, context, &request));
    EXPECT_EQ(request.GetCount(), 0u);
    EntityCreateInfo missing;
    missing.originId = (2u << 24) | 77;
    EXPECT_EQ(manager->CreateEntityNow(missing), nullptr);
}

// The set-up the preparation job runs, remembering the binding it filled.
CharacterAnimationBinding* g_preparedBinding = nullptr;
bool RecordingSetup(const CharacterResourceKey& key, const EntityCreateInfo& info, CharacterAnimationBinding& binding)
{
    g_preparedBinding = &binding;
    return AnimationComponent::PrepareCharacterBinding(key, info, binding);
}

void KeepBuiltEntity(void* target, const void*, Entity* entity, const EntityCreateInfo&)
{
    *static_cast<Entity**>(target) = entity;
}

class PreparedAnimationFixture : public AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        g_preparedBinding = nullptr;
        EntityCharacterPreparation::SetBindingSetup(&RecordingSetup);
    }
    void TearDown() override
    {
        EntityCharacterPreparation::SetBindingSetup(&AnimationComponent::PrepareCharacterBinding);
        AnimationFixture::TearDown();
    }

    // Queues the character (its shared resources requested as the entity manager does) and
    // runs the creation step, which prepares it and then builds it; the built entity or null.
    Entity* QueueAndBuildCharacter()
    {
        const CharacterResourceKey key{kAnimatedCharacter, 0, 0};
        CharacterKeyContext context;
        manager->ResolveKeyRows(key, &context);
        ResourceRequestSet files;
        EXPECT_TRUE(Animations().CollectCharacterResources(key, context, &files));
        manager->GetCharacterResourceCache().Acquire(key);
        EntityCreateInfo request;
        request.originId = kAnimatedCharacter;
        EXPECT_TRUE(request.HasFlag(kCreateUsePreparationRequest));
        Entity* built = nullptr;
        request.callback = &KeepBuiltEntity;
        request.callbackTarget = &built;
        EXPECT_NE(manager->QueueCreateEntity(request), 0u);
        DeltaTimer timer;
        manager->Update(timer);
        return built;
    }
};

TEST_F(PreparedAnimationFixture, AQueuedCharacterTakesOverTheBindingPreparedAheadOfIt)
{
    LoadCharacterFiles();
    Entity* entity = QueueAndBuildCharacter();
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(g_preparedBinding, nullptr) << "the preparation job filled a binding";
    AnimationComponent* animation = entity->Get<AnimationComponent>();
    EXPECT_EQ(animation->GetBinding(), g_preparedBinding);
    EXPECT_EQ(animation->GetTimelinePlayer().binding, g_preparedBinding);
    PhysicsCharacter* physics = g_preparedBinding->GetPhysicsCharacter();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->GetSkeletonCount(), 3u);
    EXPECT_EQ(physics->GetFinishCount(), 1u) << "attached once, ahead of the entity";
    EXPECT_EQ(g_preparedBinding->entity, entity) << "the rest of the binding is the entity's";
    EXPECT_EQ(g_characterPhysicsManager->GetLiveCount(), 1u) << "no second physics character";
    EXPECT_EQ(manager->GetCharacterPreparations().GetRequestCount(), 0u) << "the taken request is freed";
}

TEST_F(PreparedAnimationFixture, APreparationWhoseSkeletonHadNotLoadedLeavesTheAttachmentToTheEntity)
{
    LoadCharacterFiles({"animation/chara/c0012/skeleton/face/f0003/face.skl"});
    EXPECT_EQ(QueueAndBuildCharacter(), nullptr) << "the entity's own attachment fails the creation";
    EXPECT_NE(g_preparedBinding, nullptr) << "the set-up ran";
    EXPECT_EQ(g_characterPhysicsManager->GetLiveCount(), 0u) << "the failed binding was not kept";
}

}  // namespace

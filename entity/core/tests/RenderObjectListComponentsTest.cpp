#include <gtest/gtest.h>

#include "entity/core/CharacterRenderObjectComponent.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/ResourceRenderObjectComponent.h"
#include "entity/core/SceneRenderObjectComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "physics/CollisionBody.h"
#include "platform/scene/SceneNode.h"
#include "render/GraphicsParameterManager.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"

namespace {

using namespace entity_test;

constexpr uint32_t kRenderListResourceHolder = static_cast<uint32_t>(RenderObjectHolder::Pool::kResource);
constexpr uint32_t kRenderListLightHolder = static_cast<uint32_t>(RenderObjectHolder::Pool::kLight);
constexpr uint32_t kRenderListSceneHolder = static_cast<uint32_t>(RenderObjectHolder::Pool::kScene);

// Records the kind-21 volumes the battle side is handed.
class RenderListVolumeReceiver final : public CharacterVolumeReceiver {
public:
    void AcceptVolume(Entity& entity, CollisionBody* volume) override
    {
        owner = &entity;
        volumes.push_back(volume);
    }
    Entity* owner = nullptr;
    std::vector<CollisionBody*> volumes;
};

class RenderObjectListTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        // Entities of origin id 12 are built from row 12 of the kind-0 table.
        TableWriter props(1);
        for (uint32_t row : {kPropRow, ResourceRenderObjectComponent::kOriginId}) {
            props.AddRow({row}, TableWriter::Record({0, 1}));
        }
        Fill(40, props);
        g_graphicsParameterManager = &graphics;
        resource.SetLoadState(Resource::kLoadFinished);
        resource.SetResultState(Resource::kResultLoaded);
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        g_graphicsParameterManager = nullptr;
    }

    Entity* CreateOriginTwelve()
    {
        EntityCreateInfo request;
        request.originId = ResourceRenderObjectComponent::kOriginId;
        return manager->CreateEntityNow(request);
    }
    Entity* CreateCharacter()
    {
        EntityCreateInfo request;
        request.originId = (1u << 24) | kCharacterRow;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        return manager->CreateEntityNow(request);
    }
    ComponentManagerSet& Managers() { return manager->GetComponentManagers(); }

    RenderScene scene;
    GraphicsParameterManager graphics;
    ::Resource resource;
};

TEST_F(RenderObjectListTest, OriginTwelveGetsResourceObjectsWithAFadeAndCharactersGetLights)
{
    Entity* twelve = CreateOriginTwelve();
    ASSERT_NE(twelve, nullptr);
    EXPECT_NE(twelve->Get<ResourceRenderObjectComponent>(), nullptr);
    EXPECT_NE(twelve->Get<FadeComponent>(), nullptr) << "whoever needs type 52 needs a fade component";
    EXPECT_EQ(twelve->Get<CharacterRenderObjectComponent>(), nullptr);

    Entity* character = CreateCharacter();
    ASSERT_NE(character, nullptr);
    CharacterRenderObjectComponent* lights = character->Get<CharacterRenderObjectComponent>();
    ASSERT_NE(lights, nullptr) << "a character row asks for type 53";
    EXPECT_EQ(lights->GetOwner(), character);
    EXPECT_EQ(character->Get<ResourceRenderObjectComponent>(), nullptr);

    Entity* prop = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->Get<ResourceRenderObjectComponent>(), nullptr);
    EXPECT_EQ(prop->Get<CharacterRenderObjectComponent>(), nullptr);
}

TEST_F(RenderObjectListTest, AResourceObjectHangsOnTheEntityFadesWithItAndGoesBackAtDestruction)
{
    Entity* entity = CreateOriginTwelve();
    ASSERT_NE(entity, nullptr);
    entity->SetFlags(0x1);
    auto* objects = entity->Get<ResourceRenderObjectComponent>();
    FadeComponent* fade = entity->Get<FadeComponent>();
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetMoveListenerCount(), 1u);

    RenderObjectHolder* holder = objects->AddObject(&resource);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->GetRenderObject(), nullptr);
    EXPECT_EQ(holder->GetRenderObject()->GetKind(), RenderObjectHolder::kResourceObjectKind);
    EXPECT_TRUE(holder->GetRenderObject()->GetRenderFlag(0)) << "the entity's flag bit 0";
    ASSERT_NE(holder->GetOwnNode(), nullptr);
    EXPECT_EQ(holder->GetOwnNode()->GetParent(), entity->GetSceneNode());
    EXPECT_EQ(fade->GetItemCount(), 1u);
    EXPECT_EQ(objects->GetObjectCount(), 1u);
    EXPECT_EQ(graphics.GetHolderCount(kRenderListResourceHolder), 1u);

    // The entity's transform node changes: the object follows.
    SceneNode* moved = SceneNodePool::Get()->CreateNode(0);
    fade->OnTransformNodeChanged(moved);
    EXPECT_EQ(holder->GetOwnNode()->GetParent(), moved);

    manager->DestroyEntityNow(entity);
    EXPECT_EQ(graphics.GetHolderCount(kRenderListResourceHolder), 0u);
    moved->Release();
}

TEST_F(RenderObjectListTest, FailedResourceObjectsLeaveTheListAndThePoolAsTheyWere)
{
    Entity* entity = CreateOriginTwelve();
    ASSERT_NE(entity, nullptr);
    auto* objects = entity->Get<ResourceRenderObjectComponent>();
    FadeComponent* fade = entity->Get<FadeComponent>();
    ASSERT_NE(objects, nullptr);
    ::Resource unloaded;
    struct Case {
        const char* what;
        const Resource* resource;
        uint32_t capacity;
        uint32_t creationLimit;
        uint32_t reports;
    };
    const Case cases[] = {
        {"no resource", nullptr, 2048, ~0u, 0},
        {"a resource that is not loaded", &unloaded, 2048, ~0u, 0},
        {"no render object can be made", &resource, 2048, 0, 0},
        {"the pool is exhausted", &resource, 0, ~0u, 1},
    };
    for (const Case& c : cases) {
        graphics.SetHolderCapacity(kRenderListResourceHolder, c.capacity);
        scene.SetCreationLimit(c.creationLimit);
        const uint32_t before = CountReports(kResultSystemObjectExists, kLevelError);
        EXPECT_EQ(objects->AddObject(c.resource), nullptr) << c.what;
        EXPECT_EQ(objects->GetObjectCount(), 0u) << c.what;
        EXPECT_EQ(fade->GetItemCount(), 0u) << c.what;
        EXPECT_EQ(graphics.GetHolderCount(kRenderListResourceHolder), 0u) << c.what;
        EXPECT_EQ(CountReports(kResultSystemObjectExists, kLevelError) - before, c.reports) << c.what;
    }
    scene.SetCreationLimit(~0u);
}

TEST_F(RenderObjectListTest, TimelineCurveValuesSkipTheExcludedEntityAndStateBitsAreCopied)
{
    Entity* first = CreateOriginTwelve();
    Entity* second = CreateOriginTwelve();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    RenderObjectHolder* a = first->Get<ResourceRenderObjectComponent>()->AddObject(&resource);
    RenderObjectHolder* b = second->Get<ResourceRenderObjectComponent>()->AddObject(&resource);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    ResourceRenderObjectComponentManager& objects = Managers().ResourceRenderObjectComponentManager();
    objects.ApplyCurveValue(0.75f, first->GetId());
    EXPECT_FLOAT_EQ(a->GetRenderObject()->GetParameter(), 0.0f) << "the clip's own entity is left out";
    EXPECT_FLOAT_EQ(b->GetRenderObject()->GetParameter(), 0.75f);

    a->GetRenderObject()->flags |= RenderObjectHolder::kObjectStateBit;
    objects.CopyObjectStates();
    EXPECT_EQ(a->stateCopy, 1u);
    EXPECT_EQ(b->stateCopy, 0u);
}

TEST_F(RenderObjectListTest, CharacterLightsArePairedWithTheirSourcesUpToEight)
{
    Entity* character = CreateCharacter();
    ASSERT_NE(character, nullptr);
    auto* lights = character->Get<CharacterRenderObjectComponent>();
    ASSERT_NE(lights, nullptr);
    CollisionBody source(0);

    RenderObjectHolder* point = lights->AddLight(&source, Vector3{1.0f, 2.0f, 3.0f}, false);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetRenderObject()->GetKind(), RenderObjectHolder::kPointLightKind);
    ASSERT_NE(point->GetOwnNode(), nullptr);
    EXPECT_EQ(point->GetOwnNode()->GetParent(), character->GetSceneNode()) << "kept on the character's node";
    EXPECT_FLOAT_EQ(point->GetOwnNode()->GetPosition()[1], 2.0f);
    RenderObjectHolder* direction = lights->AddLight(nullptr, Vector3{0.0f, -1.0f, 0.0f}, true);
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->GetRenderObject()->GetKind(), RenderObjectHolder::kDirectionLightKind);
    EXPECT_FLOAT_EQ(direction->direction.y, -1.0f);
    for (uint32_t i = 2; i < CharacterRenderObjectComponent::kPairCapacity; ++i) {
        ASSERT_NE(lights->AddLight(nullptr, Vector3{}, false), nullptr) << i;
    }
    EXPECT_EQ(lights->AddLight(nullptr, Vector3{}, false), nullptr) << "a ninth pair has no room";
    EXPECT_EQ(lights->GetPairCount(), CharacterRenderObjectComponent::kPairCapacity);
    EXPECT_EQ(lights->GetPair(0).source, &source);
    EXPECT_EQ(lights->GetPair(0).light, point);
    EXPECT_EQ(graphics.GetHolderCount(kRenderListLightHolder), CharacterRenderObjectComponent::kPairCapacity);

    manager->DestroyEntityNow(character);
    EXPECT_EQ(graphics.GetHolderCount(kRenderListLightHolder), 0u);
    EXPECT_EQ(source.AddRef(), 1) << "the pair's reference of its source is given back";
    source.Release();
}

TEST_F(RenderObjectListTest, TheCameraStepShowsAndLightsByTheOwnerTheSuppressionAndTheSource)
{
    Entity* character = CreateCharacter();
    ASSERT_NE(character, nullptr);
    auto* lights = character->Get<CharacterRenderObjectComponent>();
    CollisionBody source(0);
    RenderObjectHolder* light = lights->AddLight(&source, Vector3{}, false);
    ASSERT_NE(light, nullptr);
    struct Case {
        const char* what;
        bool cameraShows;
        bool stateBit0;
        bool suppressed;
        bool sourceLayer0;
        bool sourceInSimulation;
        bool shown;
        bool lit;
    };
    const Case cases[] = {
        {"everything allows it", true, false, false, true, true, true, true},
        {"the camera's rule hides it", false, false, false, true, true, false, true},
        {"the owner's state bit 0", true, true, false, true, true, false, true},
        {"suppressed", true, false, true, true, true, false, true},
        {"the source's layer 0 is off", true, false, false, false, true, true, false},
        {"the source is out of the simulation", true, false, false, true, false, true, false},
    };
    CharacterRenderObjectComponentManager& managerOfLights = Managers().CharacterRenderObjectComponentManager();
    for (const Case& c : cases) {
        character->SetStateFlag(0, !c.stateBit0);
        lights->SetSuppressed(c.suppressed);
        source.SetLayerEnabled(0, c.sourceLayer0);
        source.SetActivationFlags(c.sourceInSimulation ? CollisionBody::kInSimulation : 0);
        bool shows = c.cameraShows;
        managerOfLights.StepAll([](void* context, const CharacterRenderObjectComponent&) { return *static_cast<bool*>(context); },
                                &shows);
        EXPECT_EQ(light->shown, c.shown) << c.what;
        EXPECT_EQ(light->GetRenderObject()->IsVisible(), c.shown) << c.what;
        EXPECT_EQ(light->lit, c.lit) << c.what;
        EXPECT_EQ(light->GetRenderObject()->GetRenderFlag(0), c.lit) << c.what;
    }
    manager->DestroyEntityNow(character);
}

TEST_F(RenderObjectListTest, KindTwentyOneVolumesWaitForTheBattleSideAndThenGoStraightThrough)
{
    Entity* character = CreateCharacter();
    ASSERT_NE(character, nullptr);
    auto* lights = character->Get<CharacterRenderObjectComponent>();
    std::vector<std::unique_ptr<CollisionBody>> volumes;
    for (uint32_t i = 0; i <= CharacterRenderObjectComponent::kVolumeCapacity + 1; ++i) {
        volumes.push_back(std::make_unique<CollisionBody>(0));
    }
    EXPECT_FALSE(lights->AcceptVolume(nullptr));
    for (uint32_t i = 0; i < CharacterRenderObjectComponent::kVolumeCapacity; ++i) {
        EXPECT_TRUE(lights->AcceptVolume(volumes[i].get())) << i;
    }
    EXPECT_FALSE(lights->AcceptVolume(volumes[8].get())) << "the keep list is full";
    EXPECT_EQ(lights->GetKeptVolumeCount(), CharacterRenderObjectComponent::kVolumeCapacity);

    RenderListVolumeReceiver receiver;
    lights->SetVolumeReceiver(&receiver);
    EXPECT_EQ(receiver.owner, character);
    ASSERT_EQ(receiver.volumes.size(), size_t(CharacterRenderObjectComponent::kVolumeCapacity));
    EXPECT_EQ(receiver.volumes[0], volumes[0].get());
    EXPECT_EQ(lights->GetKeptVolumeCount(), 0u);
    EXPECT_EQ(volumes[0]->AddRef(), 1) << "the kept reference went with the hand-over";
    volumes[0]->Release();

    EXPECT_TRUE(lights->AcceptVolume(volumes[9].get()));
    EXPECT_EQ(receiver.volumes.back(), volumes[9].get());
    EXPECT_EQ(lights->GetKeptVolumeCount(), 0u);
}

TEST_F(RenderObjectListTest, SceneObjectsHangOnTheirNodeAndFollowTheEntityStateBits)
{
    declaring.declare = {g_componentTypeIndex<SceneRenderObjectComponent>, g_componentTypeIndex<FadeComponent>};
    Entity* entity = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(entity, nullptr);
    auto* objects = entity->Get<SceneRenderObjectComponent>();
    FadeComponent* fade = entity->Get<FadeComponent>();
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(fade, nullptr);
    SceneNode* given = SceneNodePool::Get()->CreateNode(0);

    RenderObjectHolder* onEntity = objects->AddObject(5, nullptr);
    RenderObjectHolder* onGiven = objects->AddObject(6, given);
    ASSERT_NE(onEntity, nullptr);
    ASSERT_NE(onGiven, nullptr);
    EXPECT_EQ(onEntity->GetRenderObject()->GetKind(), 5u);
    EXPECT_NE(onEntity->holderFlags & RenderObjectHolder::kOnEntityNode, 0u) << "no node given";
    EXPECT_EQ(onGiven->holderFlags & RenderObjectHolder::kOnEntityNode, 0u);
    EXPECT_EQ(onEntity->GetOwnNode()->GetParent(), entity->GetSceneNode());
    EXPECT_EQ(onGiven->GetOwnNode()->GetParent(), given);
    EXPECT_EQ(fade->GetItemCount(), 2u);

    // Any state bit set: every object's byte is 0; clearing the last one sets it back to 1.
    entity->SetStateFlag(3, false);
    entity->SetStateFlag(7, false);
    EXPECT_EQ(onEntity->GetRenderObject()->stateByte, 0u);
    EXPECT_EQ(onGiven->GetRenderObject()->stateByte, 0u);
    entity->SetStateFlag(3, true);
    EXPECT_EQ(onEntity->GetRenderObject()->stateByte, 0u) << "bit 7 is still set";
    entity->SetStateFlag(7, true);
    EXPECT_EQ(onEntity->GetRenderObject()->stateByte, 1u);
    EXPECT_EQ(onGiven->GetRenderObject()->stateByte, 1u);

    // Only the objects hung on the entity's node follow it to a new node.
    SceneNode* moved = SceneNodePool::Get()->CreateNode(0);
    objects->OnSceneNodeChanged(moved);
    EXPECT_EQ(onEntity->GetOwnNode()->GetParent(), moved);
    EXPECT_EQ(onGiven->GetOwnNode()->GetParent(), given);

    graphics.SetHolderCapacity(kRenderListSceneHolder, 2);
    EXPECT_EQ(objects->AddObject(5, nullptr), nullptr) << "the scene pool is exhausted";
    EXPECT_EQ(objects->GetObjectCount(), 2u);

    manager->DestroyEntityNow(entity);
    EXPECT_EQ(graphics.GetHolderCount(kRenderListSceneHolder), 0u);
    moved->Release();
    given->Release();
}

}  // namespace

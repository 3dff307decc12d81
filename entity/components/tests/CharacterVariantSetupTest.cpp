#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/resource/ResourceCache.h"
#include "data/resource/ResourceRequestList.h"
#include "data/resource/ResourceRequestSet.h"
#include "data/resource/tests/StandaloneResource.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/components/tests/RecordBuilder.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/RigidBodyComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/util/AngleMath.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/StatusEffectBlock.h"
#include "physics/MultiPartBody.h"
#include "platform/scene/SceneNode.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelInstance.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderScene.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

constexpr uint32_t kVariantSetupFootSet = 30;      // three feet: locators 1035, 1036, 1037, scale 0.5
constexpr uint32_t kVariantSetupManyFeet = 31;     // eight feet
constexpr uint32_t kVariantSetupDamagedFeet = 32;  // its list lies past the row's bytes
constexpr uint32_t kVariantSetupProfile = 9;
constexpr uint32_t kVariantSetupNodeRow = 5;       // "n_node3", "n_missing", "n_node7"
constexpr uint32_t kVariantSetupLedgeStatus = 39;
constexpr uint32_t kVariantSetupStatus = 21;
constexpr uint32_t kVariantSetupLayout = 900;
constexpr uint32_t kVariantSetupPath = 44;
constexpr uint32_t kVariantSetupPathLayer = 2;

// Characters set up from a variant row that names feet, node-value targets and the tables they
// read; models with named nodes; the placed-object registry of spawn parts and paths.
class CharacterVariantSetup : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        extraTables = {115, 280, 281, 764};
        EntityFixture::SetUp();
        // The character row keeps character 500 variant 2; its variant now names the feet (column
        // 13), the contact profile (12), the effect scale (21) and the node-value row (byte 180).
        TableWriter variants(2);
        variants.AddRow({500, 2}, RecordBuilder(200)
                                      .Float(3, 1.0f)
                                      .Word(12, kVariantSetupProfile)
                                      .Word(13, kVariantSetupFootSet)
                                      .Float(21, 2.0f)
                                      .Byte(180, kVariantSetupNodeRow)
                                      .Word(26, 160)
                                      .Word(27, 1)
                                      .Word(40, 184)
                                      .Text(184, "voice/c500")
                                      .Build());
        variants.AddRow({600, 1}, RecordBuilder(200).Float(3, 1.5f).Build());
        Fill(482, variants);
        TableWriter feet(1);
        feet.AddRow({kVariantSetupFootSet},
                    RecordBuilder(64).Word(1, 40).Word(2, 3).Float(3, 0.5f).Word(10, 1035).Word(11, 1036).Word(12, 1037).Build());
        RecordBuilder many(96);
        many.Word(1, 40).Word(2, 8).Float(3, 1.0f);
        for (uint32_t i = 0; i < 8; ++i) {
            many.Word(10 + i, 2000 + i);
        }
        feet.AddRow({kVariantSetupManyFeet}, many.Build());
        feet.AddRow({kVariantSetupDamagedFeet}, RecordBuilder(16).Word(1, 0x7FFFFF00u).Word(2, 3).Build());
        Fill(281, feet);
        TableWriter profiles(1);
        profiles.AddRow({kVariantSetupProfile}, RecordBuilder(64).Build());
        Fill(280, profiles);
        TableWriter nodes(1);
        nodes.AddRow({kVariantSetupNodeRow}, RecordBuilder(96)
                                                 .Word(1, 16)
                                                 .Word(2, 3)
                                                 .Word(4, 40)
                                                 .Word(5, 56)
                                                 .Word(6, 72)
                                                 .Text(40, "n_node3")
                                                 .Text(56, "n_missing")
                                                 .Text(72, "n_node7")
                                                 .Build());
        Fill(764, nodes);
        TableWriter statuses(1);
        statuses.AddRow({kVariantSetupStatus}, RecordBuilder(64).Build());
        statuses.AddRow({kVariantSetupLedgeStatus}, RecordBuilder(64).Build());
        Fill(115, statuses);

        g_graphicsParameterManager = &graphics;
        resource = new ModelResource();
        resource->SetLoadState(Resource::kLoadFinished);
        resource->SetResultState(Resource::kResultLoaded);
        for (uint32_t i = 0; i < 10; ++i) {
            resource->nodeNames.push_back("n_node" + std::to_string(i));
        }
    }
    void TearDown() override
    {
        g_placedObjectRegistry = nullptr;
        EntityFixture::TearDown();
        resource->Release();
        g_graphicsParameterManager = nullptr;
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }

    // A character of the fixture's character row (or, with `objectRow`, of its object row) with
    // a body, locators and a model.
    CharacterComponent* Make(bool objectRow = false)
    {
        declaring.declare = {10, 14, g_componentTypeIndex<LocatorComponent>, g_componentTypeIndex<ModelComponent>};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        EXPECT_NE(entity, nullptr);
        if (entity == nullptr) {
            return nullptr;
        }
        CharacterComponent* c = entity->GetCharacterComponent();
        if (objectRow) {
            c->objectRow = FindTableRow(37, kModelRow);
            c->flags |= CharacterComponent::kObjectRowValid;
        } else {
            c->characterRow = FindTableRow(26, kCharacterRow);
            c->flags |= CharacterComponent::kCharacterRowValid;
        }
        return c;
    }
    // An activated character entity of the fixture's character row made by the placed object.
    Entity* Spawn(uint32_t originId)
    {
        EntityCreateInfo request;
        request.originId = originId;
        request.layoutId = kVariantSetupLayout;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{originId, 0, 0});
        Entity* entity = manager->CreateEntityNow(request);
        if (entity != nullptr && !entity->HasFlag(kEntityActive)) {
            entity->Activate();
        }
        return entity;
    }

    RenderScene scene;
    GraphicsParameterManager graphics;
    ModelResource* resource = nullptr;
};

TEST_F(CharacterVariantSetup, TheCharacterRowSetsUpTheFeetAndNodeTargetsItsVariantNames)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    Entity* entity = c->GetEntity();
    RenderModelComponent* render = c->model->CreateModel(resource, nullptr, true);
    ASSERT_NE(render, nullptr);

    c->ApplyCharacterRow();
    EXPECT_EQ(c->footContactRowId, kVariantSetupFootSet);
    EXPECT_FLOAT_EQ(c->effectScale, 2.0f) << "the variant's float column 21";
    ASSERT_EQ(c->footContactCount, 3u);
    const int32_t locators[3] = {1035, 1036, 1037};
    for (uint32_t i = 0; i < 3; ++i) {
        const CharacterComponent::FootContact& foot = c->footContacts[i];
        EXPECT_EQ(foot.locatorId, locators[i]);
        EXPECT_EQ(foot.owner, c);
        EXPECT_EQ(foot.locators, entity->Get<LocatorComponent>());
        EXPECT_EQ(foot.profileId, kVariantSetupProfile) << "the variant's footstep row";
        EXPECT_FLOAT_EQ(foot.scale, 0.5f) << "no model row: 1.0 times the foot set's column 3";
        EXPECT_FLOAT_EQ(foot.entityScale, 1.0f);
        EXPECT_FLOAT_EQ(foot.surfaceValue, -1.0f);
        EXPECT_EQ(foot.hitId, -1);
        EXPECT_EQ(foot.waterHitId, -1);
        EXPECT_EQ(foot.suppressStep, 1) << "the first touch-down is quiet";
        EXPECT_EQ(foot.enabled, 0) << "the detection switches a foot on";
    }

    EXPECT_EQ(c->nodeValueFade.owner, entity->GetId()) << "bound";
    EXPECT_EQ(c->nodeValueFade.character, c);
    EXPECT_EQ(c->nodeValueFade.model, c->model);
    ASSERT_EQ(c->nodeValueFade.targetCount, 2u) << "a name no model has adds nothing";
    EXPECT_EQ(c->nodeValueFade.targets[0].instance, render->GetInstance());
    EXPECT_EQ(c->nodeValueFade.targets[0].nodeIndex, 3u);
    EXPECT_EQ(c->nodeValueFade.targets[1].nodeIndex, 7u);
}

TEST_F(CharacterVariantSetup, TheVariantsOnlyNameIsHeldAsTheVoiceBank)
{
    g_resourceRequestList = CreateWorldObject<ResourceRequestList>();
    g_resourceCache = CreateWorldObject<ResourceCache>();
    ASSERT_TRUE(g_resourceCache->Initialize());
    Resource* bank = MakeStandaloneResource("voice/c500");
    ResourceRequestSet* request = g_resourceRequestList->CreateKindRequest(1);
    request->AddResource(bank);
    g_resourceRequestList->CompleteReady();

    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    c->ApplyCharacterRow();
    EXPECT_EQ(c->heldVoiceBank, bank);
    c->LoadVoiceBank("");
    EXPECT_EQ(c->heldVoiceBank, bank) << "an empty name changes nothing";
    c->LoadVoiceBank("voice/none");
    EXPECT_EQ(c->heldVoiceBank, nullptr) << "the old bank is let go for the new lookup";

    request->Release();
    bank->Release();
    g_resourceCache->Shutdown();
    DestroyWorldObject(g_resourceCache);
    DestroyWorldObject(g_resourceRequestList);
}

TEST_F(CharacterVariantSetup, FootContactsStopAtSixAndABadRowAddsNone)
{
    struct Case {
        uint32_t row;
        bool objectRow;
        uint64_t count;
        float scale;
        const char* why;
    } cases[] = {
        {kVariantSetupManyFeet, false, 6, 1.0f, "eight feet: only six have room"},
        {kVariantSetupFootSet, true, 3, 1.0f, "an object's model row scale (2.0) times 0.5"},
        {kVariantSetupDamagedFeet, false, 0, 0.0f, "a list past the row's bytes"},
        {77, false, 0, 0.0f, "a row the table lacks"},
        {0, false, 0, 0.0f, "no row"},
    };
    for (const Case& k : cases) {
        CharacterComponent* c = Make(k.objectRow);
        ASSERT_NE(c, nullptr);
        c->AddFootContacts(k.row, 4, 1.25f);
        EXPECT_EQ(c->footContactRowId, k.row) << k.why << ": the row id is kept";
        EXPECT_FLOAT_EQ(c->effectScale, 1.25f) << k.why;
        EXPECT_EQ(c->footContactCount, k.count) << k.why;
        if (k.count > 0) {
            EXPECT_FLOAT_EQ(c->footContacts[0].scale, k.scale) << k.why;
        }
    }
    // Without locators the feet have nothing to follow.
    declaring.declare = {10, 14};
    Entity* bare = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(bare, nullptr);
    bare->GetCharacterComponent()->AddFootContacts(kVariantSetupFootSet, 4, 1.0f);
    EXPECT_EQ(bare->GetCharacterComponent()->footContactCount, 0u);
    EXPECT_EQ(bare->GetCharacterComponent()->footContactRowId, kVariantSetupFootSet);
}

TEST_F(CharacterVariantSetup, BuildingNodeTargetsAgainStartsFromAnEmptyFade)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    c->model->CreateModel(resource, nullptr, true);
    c->model->CreateModel(resource, nullptr, true);
    c->nodeValueFade.elapsed = 3.0f;
    c->BuildNodeValueTargets(kVariantSetupNodeRow);
    EXPECT_EQ(c->nodeValueFade.targetCount, 4u) << "both models have both nodes";
    EXPECT_FLOAT_EQ(c->nodeValueFade.elapsed, 0.0f);

    c->BuildNodeValueTargets(12);
    EXPECT_EQ(c->nodeValueFade.targetCount, 0u) << "a missing row leaves the fade bound and empty";
    EXPECT_NE(c->nodeValueFade.owner, 0u);
}

TEST_F(CharacterVariantSetup, ASpawnedCharacterComesInAlongItsPath)
{
    PlacedObjectRegistry registry;
    g_placedObjectRegistry = &registry;
    const float quarter = 1.5707964f;
    registry.SetPathStart(kVariantSetupPathLayer, kVariantSetupPath,
                          PlacedPathStart{WorldPosition{nullptr, Vector3{10.0f, 1.0f, 5.0f}}, {0.0f, quarter, 0.0f}});
    struct Case {
        bool characterSpawn;
        bool objectSpawn;
        uint32_t pathId;
        float spawnYaw;
        bool placed;
        bool moved;
        const char* why;
    } cases[] = {
        {false, true, kVariantSetupPath, 0.0f, false, false, "an object spawn does not make a character"},
        {true, false, 0, 0.0f, false, false, "no path"},
        {true, false, 45, 0.0f, true, false, "a path the registry does not know: held, not moved"},
        {true, false, kVariantSetupPath, 0.0f, true, true, "the path's start"},
        {true, false, kVariantSetupPath, 0.5f, true, true, "the spawn's own yaw turns further"},
    };
    for (const Case& k : cases) {
        PlacedObjectPart part;
        part.isCharacterSpawn = k.characterSpawn;
        part.isObjectSpawn = k.objectSpawn;
        // The object-spawn accessors name the path too: only the character's set counts.
        part.spawnPaths[PlacedObjectPart::kObjectSpawnAccess] =
            SpawnPathAccess{kVariantSetupPath, kVariantSetupPathLayer, {0.0f, 0.0f, 0.0f}, {}};
        part.spawnPaths[PlacedObjectPart::kCharacterSpawnAccess] =
            SpawnPathAccess{k.pathId, kVariantSetupPathLayer, {1.0f, 3.0f, 2.0f}, {0.0f, k.spawnYaw, 0.0f}};
        registry.SetMainPart(kVariantSetupLayout, part);

        Entity* entity = Spawn((1u << 24) | kCharacterRow);
        ASSERT_NE(entity, nullptr) << k.why;
        CharacterComponent* c = entity->GetCharacterComponent();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ((c->flags & CharacterComponent::kSpawnPathHold) != 0, k.placed) << k.why;
        EXPECT_EQ(c->collisionDisableReasons, k.placed ? 1u << CharacterComponent::kSpawnPathReason : 0u) << k.why;
        const bool moving = (c->body->flags & CharacterBodyComponent::kMoveTargetPending) != 0;
        EXPECT_EQ(moving, k.moved) << k.why;
        if (k.moved) {
            // The offset (1, 2) turned a quarter about the vertical: (2, -1).
            EXPECT_NEAR(c->moveTarget.position.local.x, 12.0f, 1e-5f) << k.why;
            EXPECT_NEAR(c->moveTarget.position.local.z, 4.0f, 1e-5f) << k.why;
            EXPECT_NEAR(c->moveTarget.position.local.y, 0.5f, 1e-5f) << k.why << ": 0.5 below the start";
            EXPECT_NEAR(c->moveTarget.yaw, k.spawnYaw != 0.0f ? WrapAngle(quarter + k.spawnYaw) : quarter, 1e-5f) << k.why;
            EXPECT_EQ(c->moveTarget.mode, 1) << k.why;
        }
        if (k.placed) {
            c->EnterDefeatedPresentation(true);
            EXPECT_EQ(c->collisionDisableReasons, 0u) << k.why << ": the defeat lets the hold go";
        }
        manager->DestroyEntity(entity->GetId());
        RunUpdate();
    }
}

TEST_F(CharacterVariantSetup, TheLinkNotificationsReachTheLinkedModelEntities)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    declaring.declare = {g_componentTypeIndex<RigidBodyComponent>};
    Entity* first = manager->CreateEntityNow(KindSixRequest());
    Entity* second = manager->CreateEntityNow(KindSixRequest());
    ASSERT_TRUE(first != nullptr && second != nullptr);
    for (Entity* linked : {first, second}) {
        auto* body = new MultiPartBody;
        ASSERT_TRUE(linked->Get<RigidBodyComponent>()->AddBody(body));
        body->Release();
    }
    c->model->AllocateChildEntitySlots();
    c->model->GetChildEntitySlot(0)->childId = first->GetId();
    c->model->GetChildEntitySlot(1)->childId = second->GetId();
    for (NodeReactionTimedEntry& entry : c->nodeReactions.timedEntries) {
        entry.running = true;
        entry.state = 4;
    }

    EntityLinkListener& listener = c->linkListener;
    listener.OnLinkNotified(second->GetId());
    EXPECT_EQ(second->Get<RigidBodyComponent>()->GetBodyCount(), 1u) << "only the first linked entity lets go";
    listener.OnLinkNotified(first->GetId());
    EXPECT_EQ(first->Get<RigidBodyComponent>()->GetBodyCount(), 0u);

    listener.OnLinkNotifiedAgain(second->GetId());
    EXPECT_TRUE(c->nodeReactions.timedEntries[0].running);
    EXPECT_FALSE(c->nodeReactions.timedEntries[1].running) << "the second entity's entry";
    EXPECT_EQ(c->nodeReactions.timedEntries[1].state, 0u);
    listener.OnLinkNotifiedAgain(0x7777);
    EXPECT_TRUE(c->nodeReactions.timedEntries[0].running) << "an entity that is not linked resets nothing";
}

TEST_F(CharacterVariantSetup, AWeaponHitAppliesAKnownStatusToTheCharacterItself)
{
    CharacterComponent c;
    c.ApplyWeaponHit(1, kVariantSetupStatus, 4.0f);  // no battle parameters: nothing happens

    BattleParameters parameters;
    StatusEffectBlock statuses;
    statuses.SetEntityId(5);
    parameters.BindStatusEffects(&statuses);
    c.battleParameters = &parameters;
    c.ApplyWeaponHit(1, 22, 4.0f);
    EXPECT_EQ(statuses.GetCount(), 0u) << "a status without a row";
    c.ApplyWeaponHit(1, kVariantSetupStatus, 4.0f);
    const StatusEffectBlock::Effect* applied = statuses.Find(kVariantSetupStatus);
    ASSERT_NE(applied, nullptr);
    EXPECT_FLOAT_EQ(applied->duration, 4.0f) << "the amount is the status's seconds";
    EXPECT_EQ(applied->row, FindTableRow(115, kVariantSetupStatus));
}

TEST_F(CharacterVariantSetup, AValueOnStatus39ForbidsLedgeActions)
{
    BattleParameters parameters;
    StatusEffectBlock statuses;
    statuses.SetEntityId(5);
    parameters.BindStatusEffects(&statuses);
    CharacterComponent c;
    c.flags |= CharacterComponent::kCharacterRowValid;
    c.battleParameters = &parameters;
    struct Case {
        uint32_t status;
        float value;
        bool allowed;
        const char* why;
    } cases[] = {
        {0, 0.0f, true, "no status"},
        {kVariantSetupLedgeStatus, 0.0f, true, "status 39 with the value 0"},
        {kVariantSetupLedgeStatus, 2.0f, false, "status 39 with a value"},
        {kVariantSetupStatus, 2.0f, true, "another status"},
    };
    for (const Case& k : cases) {
        statuses.Clear();
        if (k.status != 0) {
            ASSERT_TRUE(statuses.Apply(k.status, k.value, 0.0f, 0));
        }
        EXPECT_EQ(c.CanUseLedgeActions(), k.allowed) << k.why;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/resource/CharacterLoaderCache.h"
#include "data/resource/ResourceRequestSet.h"
#include "data/tables/DataRow.h"
#include "entity/components/AnimationComponent.h"
#include "entity/components/tests/RecordBuilder.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/EntityLinkComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterModelComponentClasses.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "game/services/AddOnContentListener.h"
#include "game/services/CharacterSkinSystem.h"
#include "game/services/CharacterSkinWorld.h"
#include "game/world/WorldObject.h"
#include "save/GameData.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

using namespace entity_test;

constexpr uint32_t kHoverCharacterRow = 13;
constexpr uint32_t kStandingCharacterRow = 14;  // column 1 = 7: stands still
constexpr uint32_t kDamagedListCharacterRow = 15;  // its variant's file list points outside the row
constexpr uint32_t kProgressCharacterRow = 16;  // its variant names a progress slot and key
constexpr uint32_t kProgressCondition = 77;
constexpr uint32_t kProgressVariantKey = 8;
constexpr uint32_t kProgressValue = 2;
constexpr uint32_t kMovementRowId = 5;
constexpr uint32_t kFootstepRowId = 9;
constexpr uint32_t kStateSetRowId = 3;
constexpr uint32_t kPushRuleRowId = 4;
constexpr uint32_t kTimelineMovementRowId = 6;
constexpr uint32_t kMovingTimelineSet = 40;  // column 4 names kTimelineMovementRowId
constexpr uint32_t kPlainTimelineSet = 41;   // column 4 is 0

// Character entities built from full character, object and variant rows, with the movement,
// state-set, footstep and push-rule tables their set-up reads.
class CharacterSetup : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        RegisterCharacterModelComponentClasses();
        extraTables = {14, 42, 45, 224, 280, 483, 622, 999, 1000};
        EntityFixture::SetUp();
        FillTables();
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        for (uint32_t row : {0u, 9u, 13u, 30u, 34u, 35u, 36u}) {
            BindComponentClass(row, nullptr);
        }
    }

    void FillTables()
    {
        TableWriter characters(1);
        auto characterRecord = [](uint32_t kind) {
            return RecordBuilder(256)
                .Word(1, kind)
                .Word(3, 500)
                .Word(4, 2)
                .Word(15, kStateSetRowId)
                .Byte(104, 1)
                .Byte(105, 1)
                .Byte(195, 1)
                .Word(49, kPushRuleRowId);
        };
        characters.AddRow({kCharacterRow}, characterRecord(0).Build());
        characters.AddRow({kHoverCharacterRow}, characterRecord(0).Byte(140, 1).Build());
        characters.AddRow({kStandingCharacterRow}, characterRecord(7).Build());
        characters.AddRow({kDamagedListCharacterRow}, characterRecord(0).Word(3, 700).Word(4, 1).Build());
        characters.AddRow({kProgressCharacterRow}, characterRecord(0).Word(3, 800).Word(4, 1).Build());
        Fill(26, characters);

        // Variant rows: scale (column 3), movement row (7), footstep row (12), the file-name list
        // (offset in 26, count in 27: one text, a null, an empty one, another text), voice (34).
        TableWriter variants(2);
        auto variantRecord = [](uint32_t voice) {
            return RecordBuilder(288)
                .Float(3, 1.0f)
                .Word(7, kMovementRowId)
                .Word(12, kFootstepRowId)
                .Word(26, 200)
                .Word(27, 4)
                .Word(34, voice)
                .Word(50, 220)
                .Word(51, 0)
                .Word(52, 240)
                .Word(53, 230)
                .Text(220, "chr/c500/body")
                .Text(230, "")
                .Text(240, "chr/c500/face");
        };
        variants.AddRow({500, 2}, variantRecord(7).Build());
        variants.AddRow({600, 1}, variantRecord(0xFFFFFFFFu).Float(3, 1.5f).Build());
        variants.AddRow({700, 1}, variantRecord(7).Word(27, 3).Word(51, 0x7FFFFFF0u).Word(52, 0xFFFFFFF8u).Build());
        variants.AddRow({800, 1}, variantRecord(7).Word(39, 1).Word(40, kProgressVariantKey).Build());
        Fill(482, variants);
        // The progress slot 1 is gated by a condition; its value 2 with key 8 picks the model pair.
        TableWriter progressSlots(1);
        progressSlots.AddRow({1}, RecordBuilder(16).Word(2, kProgressCondition).Build());
        Fill(999, progressSlots);
        TableWriter progressModels(3);
        progressModels.AddRow({1, kProgressVariantKey, kProgressValue}, RecordBuilder(16).Word(2, 901).Word(3, 4).Build());
        Fill(1000, progressModels);

        TableWriter movement(1);
        movement.AddRow({1}, RecordBuilder(256).Float(14, 0.5f).Build());
        movement.AddRow({kMovementRowId}, RecordBuilder(256).Float(14, 0.75f).Float(32, 1.5f).Build());
        movement.AddRow({kTimelineMovementRowId}, RecordBuilder(256).Float(14, 0.25f).Build());
        Fill(42, movement);
        TableWriter timelineSets(1);
        timelineSets.AddRow({kMovingTimelineSet}, RecordBuilder(32).Word(4, kTimelineMovementRowId).Build());
        timelineSets.AddRow({kPlainTimelineSet}, RecordBuilder(32).Build());
        Fill(483, timelineSets);
        TableWriter stateSets(1);
        stateSets.AddRow({1}, RecordBuilder(64).Build());
        stateSets.AddRow({kStateSetRowId}, RecordBuilder(64).Byte(16, 1).Build());
        Fill(224, stateSets);
        TableWriter footsteps(1);
        footsteps.AddRow({kFootstepRowId}, RecordBuilder(64).Build());
        Fill(280, footsteps);
        TableWriter pushRules(1);
        pushRules.AddRow({kPushRuleRowId}, RecordBuilder(16).Word(1, 11).Word(2, 12).Build());
        Fill(622, pushRules);
        TableWriter timelines(1);
        timelines.AddRow({300}, RecordBuilder(64).Byte(37, 1).Build());
        timelines.AddRow({301}, RecordBuilder(64).Build());
        Fill(14, timelines);
        TableWriter levels(1);
        for (uint32_t id = 1; id <= 5; ++id) {
            levels.AddRow({id}, RecordBuilder(8).Build());
        }
        Fill(45, levels);
    }

    CharacterComponentManager* Characters() const
    {
        return static_cast<CharacterComponentManager*>(manager->GetComponentManager(14));
    }
    Entity* Create(uint32_t originId, uint32_t flags = kDefaultCreationFlags, float spawnHeight = 0.0f)
    {
        EntityCreateInfo request;
        request.originId = originId;
        request.creationFlags = flags;
        request.spawnHeightOffset = spawnHeight;
        request.voiceByte = 0xFF;
        request.variationId = 6;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{originId, 0, 0});
        Entity* entity = manager->CreateEntityNow(request);
        if (entity != nullptr && !entity->HasFlag(kEntityActive)) {
            entity->Activate();
        }
        return entity;
    }
};

TEST_F(CharacterSetup, ACharacterRowEntityIsBuiltActivatedAndSetUpFromItsRows)
{
    Entity* entity = Create((1u << 24) | kCharacterRow);
    ASSERT_NE(entity, nullptr);
    for (ComponentTypeIndex type : {14, 9, 7, 10, 19, 43}) {
        EXPECT_TRUE(entity->GetComponentMask().Test(type)) << "type " << type;
    }
    CharacterComponent* c = entity->GetCharacterComponent();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->selfEntity, entity) << "initialised";
    EXPECT_NE(c->flags & CharacterComponent::kCharacterRowValid, 0u) << "created: the row resolved";
    EXPECT_EQ(c->flags & CharacterComponent::kObjectRowValid, 0u);
    EXPECT_EQ(c->variationId, 6);

    // Applied before activation.
    EXPECT_TRUE(entity->HasFlag(kEntityActive));
    uint32_t key = 0;
    ASSERT_NE(c->movementRow, nullptr);
    c->movementRow->GetKey(&key);
    EXPECT_EQ(key, kMovementRowId) << "the variant's movement row";
    EXPECT_FLOAT_EQ(c->fallThreshold, 0.75f);
    EXPECT_FLOAT_EQ(c->verticalMotion.baseGravity, -30.0f);
    EXPECT_FLOAT_EQ(c->verticalMotion.gravityValue, -30.0f);
    EXPECT_EQ(c->footstepRowId, kFootstepRowId);
    EXPECT_NE(c->footstepRow, nullptr);
    ASSERT_NE(c->stateSetRow, nullptr);
    EXPECT_NE(c->flags & CharacterComponent::kAirRestricted, 0u) << "the state set's byte 16: no falling";
    EXPECT_EQ(c->voiceSlot, 7) << "from the variant's byte 136";
    EXPECT_NE(c->weaponStance.flags & WeaponStance::kSetByCharacterRow, 0u);
    EXPECT_NE(c->flags & CharacterComponent::kPushesSmallObjects, 0u);
    EXPECT_NE(c->flags & CharacterComponent::kSlopeTracked, 0u);
    EXPECT_EQ(c->pushClassRowId, 11u) << "the push rule's class out of battle";
    c->SetPushClassForBattle(true);
    EXPECT_EQ(c->pushClassRowId, 12u);
    EXPECT_NE(c->flags & CharacterComponent::kGrounded, 0u) << "the air state was reset";
}

// The saved progress: a skin system over game data, its world answering the conditions it knows.
class ProgressWorld final : public CharacterSkinWorld, public AddOnContentHub {
public:
    ProgressWorld() { SetAddOnContentHub(this); }
    ~ProgressWorld() override { SetAddOnContentHub(nullptr); }
    void Attach(CharacterSkinSystem&) override {}
    void Detach(CharacterSkinSystem&) override {}
    bool IsConditionMet(uint32_t id) override { return id == kProgressCondition || id == CharacterSkinSystem::kSkinCondition; }
    uint64_t GetCurrentMapId() override { return 0; }
    void CollectSkinnedEntities(std::vector<SkinnedEntity>* out) override { out->clear(); }
    void DestroyEntity(uint32_t) override {}
    void RespawnParty() override {}
    bool IsPartyMemberMissing() override { return false; }
    void CollectWeapons(const GameSaveBlocks*, std::vector<uint32_t>* out) override { out->clear(); }
    uint32_t GetEquippedWeapon(const GameSaveBlocks*) override { return 0; }
    void AddListener(AddOnContentListener*) override {}
    void RemoveListener(AddOnContentListener*) override {}
    uint32_t GetFlags() const override { return kFirstAddOnPresent; }
};

TEST_F(CharacterSetup, PrepareTakesTheProgressKeyOfTheVariantRowBeforeTheCharacterIsSetUp)
{
    ProgressWorld world;
    g_gameData = CreateWorldObject<GameData>();
    CharacterSkinSystem::SetWorld(&world);
    g_characterSkinSystem = CreateWorldObject<CharacterSkinSystem>();
    g_characterSkinSystem->SetCharacterSkin(1, kProgressValue);

    Entity* entity = Create((1u << 24) | kProgressCharacterRow);
    Entity* plain = Create((1u << 24) | kCharacterRow);
    g_characterSkinSystem->SetCharacterSkin(1, 0);
    Entity* unset = Create((1u << 24) | kProgressCharacterRow);

    DestroyWorldObject(g_characterSkinSystem);
    CharacterSkinSystem::SetWorld(nullptr);
    DestroyWorldObject(g_gameData);

    ASSERT_NE(entity, nullptr);
    ASSERT_TRUE(entity->GetComponentMask().Test(g_componentTypeIndex<AnimationComponent>)) << "Prepare needs it";
    CharacterComponent* c = entity->GetCharacterComponent();
    ASSERT_NE(c, nullptr);
    const uint32_t expected[4] = {800, 1, 901, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c->progressKey[i], expected[i]) << "word " << i;
    }
    // The rest of the life ran after it: initialised, created from the row, set up at activation.
    EXPECT_EQ(c->selfEntity, entity);
    EXPECT_NE(c->flags & CharacterComponent::kCharacterRowValid, 0u);
    EXPECT_TRUE(entity->HasFlag(kEntityActive));
    EXPECT_EQ(c->footstepRowId, kFootstepRowId);

    for (Entity* other : {plain, unset}) {
        ASSERT_NE(other, nullptr);
        const CharacterComponent* o = other->GetCharacterComponent();
        EXPECT_EQ(o->progressKey[0] | o->progressKey[1] | o->progressKey[2] | o->progressKey[3], 0u)
            << "no key in the row or no saved value: the key stays 0";
    }
}

TEST_F(CharacterSetup, RequiredTypesFollowTheRows)
{
    struct Case {
        uint32_t originId;
        bool walker;
        const char* why;
    } cases[] = {
        {(1u << 24) | kCharacterRow, true, "a character"},
        {(1u << 24) | kStandingCharacterRow, false, "character kind 7 stands still"},
        {(2u << 24) | kModelRow, true, "an object row always walks"},
    };
    for (const Case& k : cases) {
        Entity* entity = Create(k.originId);
        ASSERT_NE(entity, nullptr) << k.why;
        for (ComponentTypeIndex type : {14, 9, 7, 10}) {
            EXPECT_TRUE(entity->GetComponentMask().Test(type)) << k.why << ": type " << type;
        }
        EXPECT_EQ(entity->GetComponentMask().Test(19), k.walker) << k.why;
        EXPECT_EQ(entity->GetComponentMask().Test(43), k.walker) << k.why;
    }
    ComponentMask none;
    Characters()->DeclareComponentTypes(none, EntityCreateInfo(), OriginRows());
    EXPECT_EQ(none, ComponentMask()) << "no character or object row: nothing";
}

TEST_F(CharacterSetup, AnObjectRowSetsUpThroughItsVariantAndPushesByItsOpenState)
{
    Entity* entity = Create((2u << 24) | kModelRow);
    ASSERT_NE(entity, nullptr);
    CharacterComponent* c = entity->GetCharacterComponent();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->flags & CharacterComponent::kObjectRowValid, 0u);
    EXPECT_EQ(c->footstepRowId, kFootstepRowId);
    EXPECT_EQ(c->voiceSlot, 255) << "variant column 34 of -1: no voice";
    EXPECT_EQ(c->pushClassRowId, 1u) << "open";
    c->flags |= uint64_t(1) << 28;
    c->RefreshObjectPushClass();
    EXPECT_EQ(c->pushClassRowId, 2u) << "held";
}

TEST_F(CharacterSetup, AHoveringCharacterDrawsItsHeightAndRisesUnlessAsked)
{
    struct Case {
        uint32_t flags;
        float spawnHeight;
        bool drawn;
        bool moved;
        const char* why;
    } cases[] = {
        {kDefaultCreationFlags, 0.0f, true, true, "no offset given: drawn and raised"},
        {kDefaultCreationFlags | kCreateNoSpawnHeightAdjust, 0.0f, true, false, "drawn but left in place"},
        {kDefaultCreationFlags, 2.5f, false, false, "a given offset is kept"},
    };
    for (const Case& k : cases) {
        Entity* entity = Create((1u << 24) | kHoverCharacterRow, k.flags, k.spawnHeight);
        ASSERT_NE(entity, nullptr) << k.why;
        CharacterComponent* c = entity->GetCharacterComponent();
        EXPECT_TRUE(c->verticalMotion.gravity.block & (1u << 3)) << k.why << ": hover block reason 3";
        if (k.drawn) {
            EXPECT_GE(c->spawnHeightOffset, 3.0f) << k.why;
            EXPECT_LT(c->spawnHeightOffset, 4.0f) << k.why;
        } else {
            EXPECT_FLOAT_EQ(c->spawnHeightOffset, k.spawnHeight) << k.why;
        }
        WorldPosition position;
        entity->GetWorldPosition(&position);
        EXPECT_FLOAT_EQ(position.local.y, k.moved ? c->spawnHeightOffset : 0.0f) << k.why;
    }
}

TEST_F(CharacterSetup, CreationFlagsAndTheLinkedVariation)
{
    EntityCreateInfo request;
    request.originId = (1u << 24) | kCharacterRow;
    request.creationFlags = kCreateVariationFromLink | kCreateCharacterFlag18 | kCreateNoSpawnHeightAdjust;
    request.voiceByte = 3;
    request.nameIndex = 9;
    request.spawnHeightOffset = 1.25f;
    OriginRows rows;
    ASSERT_TRUE(ResolveOriginRows(request.originId, &rows));
    CharacterComponent c;
    Entity* entity = Create((1u << 24) | kCharacterRow);
    c.OnEntityCreated(*entity, request, rows);
    EXPECT_EQ(c.variationId, 151) << "no model row count: the first linked variation";
    EXPECT_NE(c.flags & CharacterComponent::kCreationFlag, 0u);
    EXPECT_NE(c.flags & CharacterComponent::kNoSpawnHeightAdjust, 0u);
    EXPECT_EQ(c.voiceSlot, 3);
    EXPECT_EQ(c.createByte, 9);
    EXPECT_FLOAT_EQ(c.spawnHeightOffset, 1.25f);
    c.OnBeforeActivation(0);
    EXPECT_EQ(c.weaponStance.holdDrawn, 1) << "flag bit 18 holds the weapon drawn";
    EXPECT_EQ(c.voiceSlot, 3) << "a voice given at creation is kept";
}

TEST_F(CharacterSetup, ATimelineSetWithAMovementRowOverridesTheVariantsRow)
{
    EntityCreateInfo request;
    request.originId = (1u << 24) | kCharacterRow;
    OriginRows rows;
    ASSERT_TRUE(ResolveOriginRows(request.originId, &rows));
    Entity* entity = Create(request.originId);
    ASSERT_NE(entity, nullptr);
    g_characterLoaderCache = CreateWorldObject<CharacterLoaderCache>();
    ASSERT_NE(g_characterLoaderCache, nullptr);
    // The default key of an animation component that was never initialised.
    const CharacterResourceKey key{};
    struct Case {
        int32_t timelineSet;  // set A of the cached file set; -1: no file set cached
        bool bound;           // a real animation component (else the plain type-4 stand-in)
        float fallThreshold;
        bool overridden;
        const char* why;
    } cases[] = {
        {static_cast<int32_t>(kMovingTimelineSet), true, 0.25f, true, "the set's movement row stays"},
        {static_cast<int32_t>(kPlainTimelineSet), true, 0.75f, false, "column 4 of 0: the variant's row"},
        {999, true, 0.75f, false, "a set row that does not resolve"},
        {-1, true, 0.75f, false, "no file set for the key"},
        {static_cast<int32_t>(kMovingTimelineSet), false, 0.75f, false, "a stand-in is never read"},
    };
    for (const Case& k : cases) {
        g_characterLoaderCache->Clear();
        if (k.timelineSet >= 0) {
            CharacterFileSet set{};
            set.timelineSetRow[0] = k.timelineSet;
            g_characterLoaderCache->FindOrInsert(key, set);
        }
        AnimationComponent animation;
        StandInComponent<AnimationComponent> standIn;
        CharacterComponent c;
        c.animation = k.bound ? &animation : ComponentAs<AnimationComponent>(&standIn);
        c.OnEntityCreated(*entity, request, rows);
        EXPECT_EQ((c.flags & (uint64_t(1) << 30)) != 0, k.overridden) << k.why;
        c.OnBeforeActivation(0);
        EXPECT_FLOAT_EQ(c.fallThreshold, k.fallThreshold) << k.why;
    }
    DestroyWorldObject(g_characterLoaderCache);
    g_characterLoaderCache = nullptr;
}

TEST_F(CharacterSetup, TheVariantFilesOfTheDefinitionRowsAreCollected)
{
    CharacterKeyContext context;
    context.rows.rows[kRowTable26] = FindTableRow(26, kCharacterRow);
    ResourceRequestSet request;
    request.SetAdding(true);
    EXPECT_TRUE(Characters()->CollectCharacterResources(CharacterResourceKey{}, context, &request));
    EXPECT_EQ(request.GetCount(), 2u) << "the null and the empty name are not asked for";
    request.SetAdding(false);

    CharacterKeyContext damaged;
    damaged.rows.rows[kRowTable26] = FindTableRow(26, kDamagedListCharacterRow);
    ResourceRequestSet kept;
    kept.SetAdding(true);
    EXPECT_TRUE(Characters()->CollectCharacterResources(CharacterResourceKey{}, damaged, &kept));
    EXPECT_EQ(kept.GetCount(), 1u) << "texts outside the record or before it are not followed";
    kept.SetAdding(false);

    CharacterKeyContext none;
    ResourceRequestSet empty;
    EXPECT_TRUE(Characters()->CollectCharacterResources(CharacterResourceKey{}, none, &empty));
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST_F(CharacterSetup, TheCurrentTimelineRowFlagIsByte37OfItsRow)
{
    int standIn = 0;
    struct Case {
        bool animation;
        bool current;
        uint32_t timelineId;
        bool flag;
        const char* why;
    } cases[] = {
        {false, true, 300, false, "no animation component"},
        {true, false, 300, true, "no current timeline"},
        {true, true, 300, true, "byte 37 set"},
        {true, true, 301, false, "byte 37 clear"},
        {true, true, 302, false, "no row for the timeline"},
    };
    for (const Case& k : cases) {
        CharacterTimelinePlayer player;
        player.SetCurrentTimeline(k.current, false);
        player.SetCurrentTimelineId(k.timelineId);
        CharacterComponent c;
        c.timelinePlayer = &player;
        c.animation = k.animation ? reinterpret_cast<AnimationComponent*>(&standIn) : nullptr;
        EXPECT_EQ(c.GetCurrentTimelineRowFlag(), k.flag) << k.why;
    }
}

TEST_F(CharacterSetup, InitializeLinksTheSiblingsAndListensToTheCombatComponentWhileItHasRoom)
{
    declaring.declare = {31};
    Entity* entity = Create((1u << 24) | kCharacterRow);
    ASSERT_NE(entity, nullptr);
    CharacterComponent* c = entity->GetCharacterComponent();
    EXPECT_EQ(c->slots.linkedEntity, entity);
    EXPECT_EQ(c->weaponStance.entity, entity);
    EXPECT_EQ(c->weaponStance.character, c);
    EXPECT_EQ(c->interactionSearch.owner, c);
    EXPECT_NE(c->flags & CharacterComponent::kActionKind24Allowed, 0u);

    auto* combat = entity->Get<CharacterCombatComponent>();
    ASSERT_NE(combat, nullptr);
    EXPECT_EQ(c->attachment, combat);
    EXPECT_EQ(combat->GetListenerCount(), 1u) << "the character listens to its combat component";
    combat->GetListener(0)->OnBattleStarted();
    EXPECT_EQ(c->pushClassRowId, 12u) << "in battle: the push rule's battle class";
    combat->GetListener(0)->OnBattleEnded();
    EXPECT_EQ(c->pushClassRowId, 11u);
    CharacterBattleListener other(nullptr);
    while (combat->GetListenerCount() < CharacterCombatComponent::kMaxListeners) {
        combat->AddListener(&other);
    }
    ComponentBuildContext context{entity, nullptr, nullptr};
    EXPECT_TRUE(c->Initialize(context)) << "a full listener list does not stop the character";
    EXPECT_EQ(combat->GetListenerCount(), CharacterCombatComponent::kMaxListeners);
}

TEST_F(CharacterSetup, TheCharacterHearsTheEntityLinksUnlessAnotherListensAndLeavesBothListsAtShutdown)
{
    declaring.declare = {23, 31};
    Entity* entity = Create((1u << 24) | kCharacterRow);
    ASSERT_NE(entity, nullptr);
    CharacterComponent* c = entity->GetCharacterComponent();
    auto* links = entity->Get<EntityLinkComponent>();
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->listeners.size(), 1u);
    EXPECT_EQ(links->listeners[0], &c->linkListener);

    // Another listener already there: it stays the only one.
    CharacterLinkListener other(nullptr);
    links->listeners = {&other};
    ComponentBuildContext context{entity, nullptr, nullptr};
    ASSERT_TRUE(c->Initialize(context));
    ASSERT_EQ(links->listeners.size(), 1u);
    EXPECT_EQ(links->listeners[0], &other);

    // Shutdown takes the character out of both lists; the others stay in order.
    links->listeners = {&other, &c->linkListener, &other};
    CharacterCombatComponent* combat = c->attachment;
    CharacterBattleListener first(nullptr);
    CharacterBattleListener last(nullptr);
    combat->RemoveListener(&c->battleListener);
    combat->AddListener(&first);
    combat->AddListener(&c->battleListener);
    combat->AddListener(&last);
    c->parameterFades.Start("glow", 0, nullptr, 9.0f, 9.0f);
    c->Shutdown(entity);
    EXPECT_EQ(links->listeners, (std::vector<EntityLinkListener*>{&other, &other}));
    ASSERT_EQ(combat->GetListenerCount(), 2u);
    EXPECT_EQ(combat->GetListener(0), &first);
    EXPECT_EQ(combat->GetListener(1), &last);
    EXPECT_EQ(c->parameterFades.GetActiveCount(), 0u);
    links->listeners.clear();
}

TEST_F(CharacterSetup, TheBattleLevelGoesToThePlayersSideClampedToTheLevelTable)
{
    declaring.declare = {31};
    Entity* ally = Create((1u << 24) | kCharacterRow);
    Entity* foe = Create((1u << 24) | kCharacterRow);
    ASSERT_NE(ally, nullptr);
    ASSERT_NE(foe, nullptr);
    CharacterComponent* a = ally->GetCharacterComponent();
    CharacterComponent* f = foe->GetCharacterComponent();
    a->attachment->team = 1;
    f->attachment->team = 2;
    BattleParameters allyParameters;
    BattleParameters foeParameters;
    a->battleParameters = &allyParameters;
    f->battleParameters = &foeParameters;
    EXPECT_EQ(Characters()->SetBattleLevelForSide(3), f->attachment) << "the last combat component visited";
    EXPECT_EQ(allyParameters.GetLevel(), 3);
    EXPECT_EQ(foeParameters.GetLevel(), 0) << "another side keeps its level";
    Characters()->SetBattleLevelForSide(40);
    EXPECT_EQ(allyParameters.GetLevel(), 4) << "five level rows: at most 4";
    Characters()->SetBattleLevelForSide(-2);
    EXPECT_EQ(allyParameters.GetLevel(), 0);
    a->battleParameters = nullptr;
    f->battleParameters = nullptr;
}

}  // namespace

#include "game/services/CharacterSkinSystem.h"

#include <gtest/gtest.h>

#include <map>

#include "data/resource/ResourceRequestList.h"
#include "data/resource/ResourceRequestSet.h"
#include "data/tables/DataTableManager.h"
#include "game/services/tests/SkinTestWorld.h"
#include "game/world/WorldObject.h"
#include "platform/core/DeltaTimer.h"
#include "save/GameData.h"
#include "tools/content/TestTableSet.h"

namespace {

constexpr uint32_t kSlotCondition = 500;
constexpr uint32_t kVariantKey = 7;
constexpr uint32_t kSkinA = 3;
constexpr uint32_t kSkinB = 4;
constexpr uint32_t kModelA = 900;
constexpr uint32_t kModelB = 901;

// Records every call a skin listener gets; its answers are set by the test.
class RecordingSkinListener final : public SkinListener {
public:
    void PrepareSkin(const SkinKey& key, ResourceRequestSet* request) override
    {
        prepared.push_back(key);
        if (addsFiles)
            request->AddResource(nullptr);
    }
    void ReleaseSkin(const SkinKey& key) override { released.push_back(key); }
    bool IsSkinLoaded(const SkinKey&) override { return loaded; }
    void AfterSlotChange(uint64_t mapId, uint32_t slot) override { after.emplace_back(mapId, slot); }
    void BeforeSlotChange(uint64_t mapId, uint32_t slot) override { before.emplace_back(mapId, slot); }
    bool IsIdle() override { return idle; }
    bool IsSlotChangeDone(uint32_t) override { return slotChangeDone; }

    bool addsFiles = true;
    bool loaded = true;
    bool idle = true;
    bool slotChangeDone = false;
    std::vector<SkinKey> prepared;
    std::vector<SkinKey> released;
    std::vector<std::pair<uint64_t, uint32_t>> before;
    std::vector<std::pair<uint64_t, uint32_t>> after;
};

// Skin tables (slot 0 gated by a condition that holds, slot 1 by one that does not; two skins of
// variant key 7 in slot 0), a character variant with skins and one without, the game data, the
// add-on hub, the request list and the skin world.
class CharacterSkinSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({999, 1000, 1001, 482, 370, 26}));
        TableWriter slots(1);
        slots.AddRow({0}, WordRecord({{2, kSlotCondition}}));
        slots.AddRow({1}, WordRecord({{2, kSlotCondition + 1}}));
        ASSERT_TRUE(tables.Fill(999, slots));
        TableWriter models(3);
        models.AddRow({0, kVariantKey, kSkinA}, WordRecord({{2, kModelA}, {3, 1}}));
        models.AddRow({0, kVariantKey, kSkinB}, WordRecord({{2, kModelB}, {3, 2}}));
        ASSERT_TRUE(tables.Fill(1000, models));
        TableWriter variants(2);
        variants.AddRow({10, 1}, WordRecord({{39, 0}, {40, kVariantKey}}));
        variants.AddRow({11, 1}, WordRecord({{39, 0}, {40, 0}}));
        ASSERT_TRUE(tables.Fill(482, variants));
        TableWriter weaponSkins(1);
        weaponSkins.AddRow({50}, WordRecord({{2, 100100}}));
        weaponSkins.AddRow({51}, WordRecord({{2, 0}}));
        ASSERT_TRUE(tables.Fill(1001, weaponSkins));
        TableWriter equipment(1);
        equipment.AddRow({100100}, WordRecord({{25, 50}}));
        equipment.AddRow({100101}, WordRecord({{25, 51}}));
        equipment.AddRow({100102}, WordRecord({{25, 0}}));
        ASSERT_TRUE(tables.Fill(370, equipment));
        TableWriter characters(1);
        characters.AddRow({5}, WordRecord({{3, 10}, {4, 1}}));
        characters.AddRow({6}, WordRecord({{3, 11}, {4, 1}}));
        characters.AddRow({8}, WordRecord({{3, 0}, {4, 1}}));
        ASSERT_TRUE(tables.Fill(26, characters));

        g_gameData = CreateWorldObject<GameData>();
        g_resourceRequestList = CreateWorldObject<ResourceRequestList>();
        world.conditions = {kSlotCondition, CharacterSkinSystem::kSkinCondition};
        CharacterSkinSystem::SetWorld(&world);
        g_characterSkinSystem = CreateWorldObject<CharacterSkinSystem>();
        ASSERT_TRUE(g_characterSkinSystem->Initialize());
        skins().AddSkinListener(&listener);
    }

    void TearDown() override
    {
        if (g_characterSkinSystem != nullptr) {
            g_characterSkinSystem->Shutdown();
            DestroyWorldObject(g_characterSkinSystem);
        }
        CharacterSkinSystem::SetWorld(nullptr);
        DestroyWorldObject(g_resourceRequestList);
        DestroyWorldObject(g_gameData);
        tables.Close();
    }

    static CharacterSkinSystem& skins() { return *g_characterSkinSystem; }
    static const DataRow* SkinnedVariant() { return DataTableManager::Get()->FindTable(482)->FindRowByPair(10, 1); }
    static const DataRow* PlainVariant() { return DataTableManager::Get()->FindTable(482)->FindRowByPair(11, 1); }
    static SkinKey KeyOf(uint32_t origin, uint32_t model, uint32_t sub) { return {origin, 10, 1, model, sub}; }
    static SkinnedEntity Entity(uint32_t id, uint32_t origin, uint32_t layout, uint32_t builtModel, uint32_t builtSub)
    {
        SkinnedEntity entity;
        entity.entityId = id;
        entity.originId = origin;
        entity.variantRow = SkinnedVariant();
        entity.builtModelId = builtModel;
        entity.builtModelSubId = builtSub;
        entity.layoutId = layout;
        return entity;
    }
    void Step()
    {
        DeltaTimer timer;
        skins().Update(timer);
    }

    TestTableSet tables;
    TestAddOnHub hub;
    TestSkinWorld world;
    RecordingSkinListener listener;
};

}  // namespace

TEST_F(CharacterSkinSystemTest, InitializeJoinsTheHubAndSetsTheMasks)
{
    EXPECT_EQ(world.attached, 1);
    ASSERT_EQ(hub.listeners.size(), 1u);
    EXPECT_EQ(hub.listeners[0], g_characterSkinSystem);
    EXPECT_EQ(skins().GetCategoryMask(), 527u);
    EXPECT_EQ(skins().GetWorldMask(), 3u);
    skins().Shutdown();
    EXPECT_EQ(world.attached, 0);
    EXPECT_TRUE(hub.listeners.empty());
}

TEST_F(CharacterSkinSystemTest, SettingTheStoredSkinAgainNotifiesNobody)
{
    skins().Activate();
    skins().SetCharacterSkin(0, kSkinA);
    ASSERT_EQ(listener.before.size(), 1u);
    EXPECT_EQ(listener.before[0], std::make_pair(uint64_t{77}, 0u));
    ASSERT_EQ(listener.after.size(), 1u);
    EXPECT_EQ(skins().GetPendingSlots(), 1u);

    listener.slotChangeDone = true;
    Step();
    ASSERT_EQ(skins().GetPendingSlots(), 0u);
    skins().SetCharacterSkin(0, kSkinA);
    EXPECT_EQ(listener.before.size(), 1u);
    EXPECT_EQ(listener.after.size(), 1u);
    EXPECT_EQ(skins().GetPendingSlots(), 0u);
    EXPECT_EQ(skins().GetCharacterSkin(0), kSkinA);
}

TEST_F(CharacterSkinSystemTest, ASlotBeyondTheFiveIsRefused)
{
    skins().Activate();
    for (uint32_t slot : {5u, 31u, 32u, 40u}) {
        skins().SetCharacterSkin(slot, kSkinA);
        EXPECT_EQ(skins().GetPendingSlots(), 0u) << slot;
        EXPECT_TRUE(listener.before.empty()) << slot;
        EXPECT_TRUE(listener.after.empty()) << slot;
        EXPECT_EQ(skins().GetCharacterSkin(slot), 0u) << slot;
    }
    // A refused slot leaves nothing for the menus to wait on.
    EXPECT_FALSE(skins().IsRespawnPending());
}

TEST_F(CharacterSkinSystemTest, ASkinSetWhileInactiveIsUsedAtTheNextConstruction)
{
    skins().SetCharacterSkin(0, kSkinA);
    EXPECT_EQ(skins().GetCharacterSkin(0), kSkinA);
    EXPECT_TRUE(listener.before.empty());
    EXPECT_EQ(skins().GetPendingSlots(), 0u);
    EXPECT_EQ(skins().GetRequestMap().Size(), 0u);

    // The construction gate asks for the skin's resources and holds the entity back until every
    // listener has loaded them.
    listener.loaded = false;
    skins().CollectCharacterResources(0x01000005, SkinnedVariant());
    ASSERT_EQ(listener.prepared.size(), 1u);
    EXPECT_EQ(listener.prepared[0], KeyOf(0x01000005, kModelA, 1));
    EXPECT_FALSE(skins().AreCharacterResourcesReady(0x01000005, SkinnedVariant()));
    listener.loaded = true;
    EXPECT_TRUE(skins().AreCharacterResourcesReady(0x01000005, SkinnedVariant()));
    // A variant without skins never holds construction back.
    EXPECT_TRUE(skins().AreCharacterResourcesReady(0x01000006, PlainVariant()));

    SkinModelKeys keys;
    ASSERT_TRUE(skins().ResolveSkinModel(&keys, SkinnedVariant()));
    EXPECT_EQ(keys.characterId, 10u);
    EXPECT_EQ(keys.variantId, 1u);
    EXPECT_EQ(keys.modelId, kModelA);
    EXPECT_EQ(keys.modelSubId, 1u);
}

TEST_F(CharacterSkinSystemTest, ASkinWhoseListenersLoadNothingDoesNotHoldConstructionBack)
{
    skins().SetCharacterSkin(0, kSkinA);
    listener.addsFiles = false;
    EXPECT_FALSE(skins().AreCharacterResourcesReady(0x01000005, SkinnedVariant()));  // not collected yet
    skins().CollectCharacterResources(0x01000005, SkinnedVariant());
    const SkinRequestMap::Entry* entry = skins().GetRequestMap().Find(KeyOf(0x01000005, kModelA, 1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->request, nullptr);
    EXPECT_TRUE(skins().AreCharacterResourcesReady(0x01000005, SkinnedVariant()));
    listener.loaded = false;
    EXPECT_FALSE(skins().AreCharacterResourcesReady(0x01000005, SkinnedVariant()));
}

TEST_F(CharacterSkinSystemTest, EntitiesOfOneKeyShareOneRequest)
{
    skins().SetCharacterSkin(0, kSkinA);
    skins().CollectCharacterResources(0x01000005, SkinnedVariant());
    skins().CollectCharacterResources(0x01000005, SkinnedVariant());
    EXPECT_EQ(listener.prepared.size(), 1u);
    const SkinRequestMap::Entry* entry = skins().GetRequestMap().Find(KeyOf(0x01000005, kModelA, 1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->count, 2u);

    skins().ReleaseCharacterResources(0x01000005, SkinnedVariant());
    EXPECT_TRUE(listener.released.empty());
    EXPECT_NE(skins().GetRequestMap().Find(KeyOf(0x01000005, kModelA, 1)), nullptr);
    skins().ReleaseCharacterResources(0x01000005, SkinnedVariant());
    ASSERT_EQ(listener.released.size(), 1u);
    EXPECT_EQ(skins().GetRequestMap().Size(), 0u);
}

TEST_F(CharacterSkinSystemTest, AnActiveChangeMovesTheLiveEntitiesToTheNewSkinsRequest)
{
    skins().SetCharacterSkin(0, kSkinA);
    world.entities = {Entity(1, 0x01000005, 0, kModelA, 1), Entity(2, 0x01000005, 0, kModelA, 1)};
    skins().CollectCharacterResources(0x01000005, SkinnedVariant());
    skins().CollectCharacterResources(0x01000005, SkinnedVariant());
    skins().Activate();
    skins().SetCharacterSkin(0, kSkinB);
    EXPECT_EQ(skins().GetRequestMap().Find(KeyOf(0x01000005, kModelA, 1)), nullptr);
    const SkinRequestMap::Entry* entry = skins().GetRequestMap().Find(KeyOf(0x01000005, kModelB, 2));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->count, 2u);
}

TEST_F(CharacterSkinSystemTest, APlacedEntityDestroyedForASkinKeepsTheRespawnPendingUntilCreatedAgain)
{
    skins().Activate();
    // Built with skin A's model; the slot now holds skin B.
    world.entities = {Entity(1, 0x01000005, 4401, kModelA, 1), Entity(2, 0x01000005, 0, kModelB, 2)};
    world.entities[0].partyMember = true;
    GameSaveBlocks& blocks = g_gameData->SaveBlocks();
    blocks.characterSkins.records[0].skinId = kSkinB;
    listener.slotChangeDone = true;

    skins().SetFlags(skins().GetFlags() | CharacterSkinSystem::kEntitiesNeedRebuild);
    EXPECT_TRUE(skins().IsRespawnPending());
    Step();
    EXPECT_EQ(world.destroyed, std::vector<uint32_t>({1}));
    EXPECT_EQ(world.partyRespawns, 1);
    EXPECT_EQ(skins().GetRecreationList(), std::vector<uint32_t>({4401}));
    EXPECT_TRUE(skins().IsRespawnPending());
    skins().OnEntityCreated(9999);
    EXPECT_TRUE(skins().IsRespawnPending());
    skins().OnEntityCreated(4401);
    EXPECT_FALSE(skins().IsRespawnPending());
}

TEST_F(CharacterSkinSystemTest, ABusyListenerOrAnUnconfirmedSlotSaysNotPending)
{
    skins().Activate();
    skins().SetFlags(skins().GetFlags() | CharacterSkinSystem::kEntitiesNeedRebuild);
    listener.idle = false;
    EXPECT_FALSE(skins().IsRespawnPending());
    listener.idle = true;
    EXPECT_TRUE(skins().IsRespawnPending());
    skins().SetCharacterSkin(0, kSkinA);
    EXPECT_FALSE(skins().IsRespawnPending());
    world.partyMemberMissing = true;
    listener.slotChangeDone = true;
    Step();
    EXPECT_TRUE(skins().IsRespawnPending());
}

TEST_F(CharacterSkinSystemTest, WithoutTheFirstAddOnEveryCharacterKeepsItsDefaultModel)
{
    hub.flags = 0;
    skins().Activate();
    g_gameData->SaveBlocks().characterSkins.records[0].skinId = kSkinA;
    SkinModelKeys keys;
    EXPECT_FALSE(skins().ResolveSkinModel(&keys, SkinnedVariant()));
    EXPECT_FALSE(skins().ResolveSkinModel(&keys, PlainVariant()));
    EXPECT_FALSE(skins().IsSkinSlotUsable(0));
    world.entities = {Entity(1, 0x01000005, 4401, 0, 0)};
    skins().RebuildSkinnedEntities();
    EXPECT_TRUE(world.destroyed.empty());
    EXPECT_TRUE(skins().GetRecreationList().empty());
}

TEST_F(CharacterSkinSystemTest, SlotUsability)
{
    struct Case {
        uint32_t addOnFlags;
        std::set<uint32_t> conditions;
        uint32_t slot;
        bool usable;
    };
    const Case cases[] = {
        {1, {kSlotCondition, CharacterSkinSystem::kSkinCondition}, 0, true},
        {1, {kSlotCondition, CharacterSkinSystem::kSkinCondition}, 1, false},  // slot condition fails
        {1, {kSlotCondition, CharacterSkinSystem::kSkinCondition}, 3, true},   // no slot row
        {1, {kSlotCondition}, 0, false},                                      // skin condition fails
        {0, {kSlotCondition, CharacterSkinSystem::kSkinCondition}, 0, false},
    };
    for (const Case& c : cases) {
        hub.flags = c.addOnFlags;
        world.conditions = c.conditions;
        EXPECT_EQ(skins().IsSkinSlotUsable(c.slot), c.usable) << c.slot << " " << c.addOnFlags;
    }
}

TEST_F(CharacterSkinSystemTest, DeactivateForgetsPendingWorkAndEveryRequest)
{
    skins().Activate();
    skins().SetCharacterSkin(0, kSkinA);
    skins().CollectCharacterResources(0x01000005, SkinnedVariant());
    skins().Deactivate();
    EXPECT_EQ(skins().GetFlags() & CharacterSkinSystem::kActive, 0u);
    EXPECT_EQ(skins().GetPendingSlots(), 0u);
    EXPECT_EQ(skins().GetRequestMap().Size(), 0u);
    EXPECT_EQ(listener.released.size(), 1u);
}

TEST_F(CharacterSkinSystemTest, SaveAndAddOnNotifications)
{
    GameSaveBlocks& blocks = g_gameData->SaveBlocks();
    skins().OnBeforeSave(blocks);
    EXPECT_EQ(blocks.characterSkins.flags & CharacterSkinData::kConditionHeld, CharacterSkinData::kConditionHeld);
    hub.flags = 0;
    skins().OnBeforeSave(blocks);
    EXPECT_EQ(blocks.characterSkins.flags & CharacterSkinData::kConditionHeld, 0u);

    for (uint32_t slot = 0; slot < 5; ++slot)
        blocks.characterSkins.records[slot].skinId = slot + 1;
    blocks.weaponSkins.Add(50);
    blocks.weaponSkins.selectedSkinId = 50;
    skins().OnFirstAddOnRemoved(blocks, 0);
    for (uint32_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(blocks.characterSkins.records[slot].skinId, 0u);
    EXPECT_EQ(blocks.weaponSkins.selectedSkinId, 0u);
    EXPECT_TRUE(blocks.weaponSkins.Contains(50));

    const uint8_t keep[1] = {0};
    const uint8_t reset[1] = {1};
    skins().OnGameDataReplaced(blocks, keep);
    EXPECT_TRUE(blocks.weaponSkins.Contains(50));
    skins().OnGameDataReplaced(blocks, reset);
    EXPECT_FALSE(blocks.weaponSkins.Contains(50));
}

TEST_F(CharacterSkinSystemTest, ReleasingTheSelectedWeaponSkinsItemRebuildsTheOwnedSkins)
{
    GameSaveBlocks& blocks = g_gameData->SaveBlocks();
    blocks.weaponSkins.Add(0);
    blocks.weaponSkins.Add(50);
    blocks.weaponSkins.SetValue(0, 7);
    blocks.weaponSkins.SetValue(50, 9);
    blocks.weaponSkins.selectedSkinId = 50;
    skins().OnItemReleased(blocks, 100102);
    EXPECT_EQ(skins().GetFlags() & CharacterSkinSystem::kWeaponSkinsNeedRebuild, 0u);
    skins().OnItemReleased(blocks, 100100);
    EXPECT_NE(skins().GetFlags() & CharacterSkinSystem::kWeaponSkinsNeedRebuild, 0u);

    // The item is gone: only the skin of an item still held (and valid in table 1001) stays.
    world.weapons = {100101, 100102};
    skins().OnItemsReset(blocks);
    EXPECT_EQ(skins().GetFlags() & CharacterSkinSystem::kWeaponSkinsNeedRebuild, 0u);
    EXPECT_TRUE(blocks.weaponSkins.Contains(0));
    EXPECT_EQ(blocks.weaponSkins.GetValue(0), 7u);
    EXPECT_FALSE(blocks.weaponSkins.Contains(50));
    EXPECT_FALSE(blocks.weaponSkins.Contains(51));
    EXPECT_EQ(blocks.weaponSkins.selectedSkinId, 0u);

    // Refreshing from the inventory brings the skin back with its kept value.
    blocks.weaponSkins.SetValue(0, 7);
    world.weapons = {100102};
    world.equippedWeapon = 100100;
    blocks.weaponSkins.Add(50);
    blocks.weaponSkins.SetValue(50, 9);
    skins().RefreshWeaponSkins();
    EXPECT_EQ(blocks.weaponSkins.count, 2u);
    EXPECT_EQ(blocks.weaponSkins.GetValue(50), 9u);
    EXPECT_TRUE(skins().IsWeaponSkinAvailable(50));
    hub.flags = 0;
    EXPECT_FALSE(skins().IsWeaponSkinAvailable(50));
}

TEST_F(CharacterSkinSystemTest, IsSkinOfSlotReadsTheOriginRow)
{
    struct Case {
        uint32_t slot;
        uint32_t origin;
        bool wears;
    };
    const Case cases[] = {
        {0, 0x01000005, true},
        {1, 0x01000005, false},  // another slot
        {0, 0x01000006, false},  // the variant has no skins
        {0, 0x01000007, false},  // no origin row
        {0, 0x01000008, false},  // character id 0
        {0, 0x02000005, false},  // kind 2: its table is absent
        {0, 0x05000005, false},  // kind 5 never wears skins
    };
    for (const Case& c : cases)
        EXPECT_EQ(skins().IsSkinOfSlot(c.slot, c.origin), c.wears) << std::hex << c.origin << " " << c.slot;
}

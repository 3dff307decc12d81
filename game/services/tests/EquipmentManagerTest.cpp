#include "game/services/EquipmentManager.h"

#include <gtest/gtest.h>

#include <map>

#include "game/services/CharacterSkinSystem.h"
#include "game/services/EquipmentWorld.h"
#include "game/services/tests/SkinTestWorld.h"
#include "game/world/WorldObject.h"
#include "save/GameData.h"
#include "tools/content/TestTableSet.h"

namespace {

// Items of the equipment table used below.
constexpr uint32_t kWeaponWorse = 105000;   // ranking values (1, 5)
constexpr uint32_t kWeaponBetter = 100100;  // ranking values (1, 6)
constexpr uint32_t kWeaponOther = 100200;   // model 31
constexpr uint32_t kArmourKept = 110000;
constexpr uint32_t kArmourBetter = 110001;
constexpr uint32_t kAccessoryHigh = 130000;
constexpr uint32_t kAccessoryMid = 130001;
constexpr uint32_t kAccessoryMidToo = 130002;
constexpr uint32_t kAccessoryLow = 130003;

// An inventory, a leader and the entity manager's creations, as the equipment manager sees them.
class TestEquipmentWorld final : public EquipmentWorld {
public:
    void Attach(EquipmentManager&) override { ++attached; }
    void Detach(EquipmentManager&) override { --attached; }
    bool GetPartyRowFlag() override { return partyRowFlag; }
    uint32_t GetEquippedItemId(uint32_t slot, uint32_t) override { return g_gameData->SaveBlocks().equipmentSlots[slot]; }
    void GetCategoryList(const GameSaveBlocks* blocks, uint32_t category, std::vector<InventoryEntry>* out) override
    {
        *out = blocks != nullptr ? blockItems[category] : inventory[category];
    }
    void SetBlockItemCount(GameSaveBlocks&, uint32_t itemId, int32_t count) override
    {
        for (InventoryEntry& entry : blockItems[1]) {
            if (entry.itemId == itemId) {
                entry.count = count;
                return;
            }
        }
        blockItems[1].push_back({itemId, count});
    }
    uint32_t GetBlocksMode(const GameSaveBlocks&) override { return blocksMode; }
    void AddItemSilently(uint32_t itemId, uint32_t count) override { added.emplace_back(itemId, count); }
    void RemoveItem(uint32_t itemId, int32_t count) override { removed.emplace_back(itemId, count); }
    void UpdateLeaderParameters() override { ++parameterUpdates; }
    uint32_t GetLeaderEntity(uint32_t* originId) override
    {
        *originId = leaderOrigin;
        return leader;
    }
    bool EntityExists(uint32_t entityId) override { return entities.count(entityId) != 0; }
    uint32_t QueueWeaponCreation(uint32_t key, uint32_t) override
    {
        queued.push_back(key);
        return ++lastCreation;
    }
    bool CreateWeaponNow(uint32_t key, uint32_t) override
    {
        createdNow.push_back(key);
        const uint32_t id = 500 + static_cast<uint32_t>(createdNow.size());
        entities.insert(id);
        g_equipmentManager->OnWeaponEntityCreated(id);
        return true;
    }
    void CancelQueuedCreation(uint32_t creationId) override { cancelled.push_back(creationId); }
    uint32_t SetLeaderWeapon(uint32_t newEntityId, bool* taken) override
    {
        *taken = leaderHasCharacter;
        if (!leaderHasCharacter)
            return 0;
        const uint32_t previous = leaderWeapon;
        leaderWeapon = newEntityId;
        return previous;
    }
    void ReplaceWeapon(uint32_t newEntityId, uint32_t previousEntityId) override
    {
        replaced.emplace_back(newEntityId, previousEntityId);
        entities.erase(previousEntityId);
    }
    void DestroyEntity(uint32_t entityId) override { destroyed.push_back(entityId); }
    void AcquireResource(uint32_t key) override { ++references[key]; }
    void ReleaseResource(uint32_t key) override { --references[key]; }
    bool IsResourceLoaded(uint32_t key) override { return loaded.count(key) != 0; }

    int attached = 0;
    bool partyRowFlag = false;
    std::map<uint32_t, std::vector<InventoryEntry>> inventory;
    std::map<uint32_t, std::vector<InventoryEntry>> blockItems;
    uint32_t blocksMode = 0;
    std::vector<std::pair<uint32_t, uint32_t>> added;
    std::vector<std::pair<uint32_t, int32_t>> removed;
    int parameterUpdates = 0;
    uint32_t leader = 1;
    uint32_t leaderOrigin = 0x01000005;
    bool leaderHasCharacter = true;
    uint32_t leaderWeapon = 0;
    std::set<uint32_t> entities = {1};
    uint32_t lastCreation = 0;
    std::vector<uint32_t> queued;
    std::vector<uint32_t> createdNow;
    std::vector<uint32_t> cancelled;
    std::vector<std::pair<uint32_t, uint32_t>> replaced;
    std::vector<uint32_t> destroyed;
    std::map<uint32_t, int> references;
    std::set<uint32_t> loaded;
};

std::vector<uint8_t> WeaponRow(uint32_t first, uint32_t second, uint32_t model)
{
    return WithByte(WordRecord({{1, 1}, {2, model}, {3, first}, {5, second}}, 30), 106, 1);
}

std::vector<uint8_t> ArmourRow(uint32_t first, uint32_t second, bool keep)
{
    return WithByte(WithByte(WordRecord({{1, 2}, {4, first}, {21, second}}, 30), 106, 1), 107, keep ? 1 : 0);
}

std::vector<uint8_t> AccessoryRow(uint32_t rank)
{
    return WithByte(WordRecord({{1, 4}, {29, rank}}, 30), 106, 1);
}

class EquipmentManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({370, 26, 1001}));
        TableWriter equipment(1);
        equipment.AddRow({kWeaponWorse}, WeaponRow(1, 5, 20));
        equipment.AddRow({kWeaponBetter}, WeaponRow(1, 6, 21));
        equipment.AddRow({kWeaponOther}, WeaponRow(0, 1, 31));
        equipment.AddRow({100001}, WeaponRow(0, 0, 11));
        equipment.AddRow({kArmourKept}, ArmourRow(1, 0, true));
        equipment.AddRow({kArmourBetter}, ArmourRow(9, 0, false));
        equipment.AddRow({kAccessoryHigh}, AccessoryRow(50));
        equipment.AddRow({kAccessoryMid}, AccessoryRow(30));
        equipment.AddRow({kAccessoryMidToo}, AccessoryRow(30));
        equipment.AddRow({kAccessoryLow}, AccessoryRow(10));
        ASSERT_TRUE(tables.Fill(370, equipment));
        TableWriter characters(1);
        characters.AddRow({5}, WithByte(WordRecord({}, 50), 193, 1));
        characters.AddRow({6}, WordRecord({}, 50));
        ASSERT_TRUE(tables.Fill(26, characters));

        g_gameData = CreateWorldObject<GameData>();
        EquipmentManager::SetWorld(&world);
        g_equipmentManager = CreateWorldObject<EquipmentManager>();
        ASSERT_TRUE(g_equipmentManager->Initialize());
    }

    void TearDown() override
    {
        g_equipmentManager->Shutdown();
        DestroyWorldObject(g_equipmentManager);
        EquipmentManager::SetWorld(nullptr);
        DestroyWorldObject(g_gameData);
        tables.Close();
    }

    static EquipmentManager& manager() { return *g_equipmentManager; }
    static uint32_t* slots() { return g_gameData->SaveBlocks().equipmentSlots; }

    TestTableSet tables;
    TestAddOnHub hub;
    TestEquipmentWorld world;
};

}  // namespace

TEST_F(EquipmentManagerTest, AnItemIdNeverOutweighsABetterRankingValue)
{
    const DataTable* table = DataTableManager::Get()->FindTable(370);
    EXPECT_GT(EquipmentScore(table->FindRow(kWeaponBetter), kWeaponBetter),
              EquipmentScore(table->FindRow(kWeaponWorse), kWeaponWorse));
    EXPECT_EQ(EquipmentScore(table->FindRow(kWeaponBetter), 0), 0u);
    EXPECT_EQ(EquipmentScore(nullptr, kWeaponBetter), 0u);

    world.inventory[1] = {{kWeaponWorse, 1}, {kWeaponBetter, 1}};
    manager().EquipBestItems();
    EXPECT_EQ(slots()[0], kWeaponBetter);
}

TEST_F(EquipmentManagerTest, BestItemsPutNoAccessoryIntoTwoSlotsAndLeaveKeptSlotsAlone)
{
    slots()[1] = kArmourKept;
    slots()[3] = kAccessoryLow;
    world.inventory[2] = {{kArmourBetter, 1}};
    world.inventory[4] = {{kAccessoryMid, 1}, {kAccessoryHigh, 3}, {kAccessoryMidToo, 1}};
    manager().EquipBestItems();
    EXPECT_EQ(slots()[1], kArmourKept);
    EXPECT_EQ(slots()[3], kAccessoryHigh);
    // Equal ranks: the first one met stays chosen.
    EXPECT_EQ(slots()[4], kAccessoryMid);
    EXPECT_EQ(slots()[5], kAccessoryMidToo);
    // The replaced accessory went back, each chosen one was taken out.
    EXPECT_EQ(world.added, (std::vector<std::pair<uint32_t, uint32_t>>{{kAccessoryLow, 1}}));
    EXPECT_EQ(world.removed, (std::vector<std::pair<uint32_t, int32_t>>{
                                 {kAccessoryHigh, 1}, {kAccessoryMid, 1}, {kAccessoryMidToo, 1}}));
}

TEST_F(EquipmentManagerTest, EquipSlotWritesTheActiveSet)
{
    EXPECT_TRUE(manager().EquipSlot(2, kArmourBetter));
    EXPECT_EQ(slots()[2], kArmourBetter);
    world.partyRowFlag = true;
    EXPECT_TRUE(manager().EquipSlot(2, kArmourKept));
    EXPECT_EQ(slots()[2], kArmourBetter);
    EXPECT_EQ(g_gameData->SaveBlocks().equipmentSecondSet[2], kArmourKept);
    EXPECT_EQ(world.parameterUpdates, 2);
    EXPECT_FALSE(manager().EquipSlot(6, kArmourKept));
}

TEST_F(EquipmentManagerTest, ReleasingTheEquippedWeapon)
{
    struct Case {
        std::vector<InventoryEntry> weapons;
        uint32_t mode;
        uint32_t replacement;
        std::vector<InventoryEntry> after;
    };
    const Case cases[] = {
        // The only weapon: the default one, listed with count 0.
        {{{kWeaponWorse, 0}}, 0, 100001, {{kWeaponWorse, 0}, {100001, 0}}},
        {{}, 2, 100046, {{100046, 0}}},
        // A default weapon already listed is not listed again.
        {{{100001, 2}}, 0, 100001, {{100001, 1}}},
        // Otherwise the best weapon held, one fewer of it.
        {{{kWeaponWorse, 1}, {kWeaponBetter, 2}}, 0, kWeaponBetter, {{kWeaponWorse, 1}, {kWeaponBetter, 1}}},
    };
    for (const Case& c : cases) {
        GameSaveBlocks blocks;
        blocks.equipmentSlots[0] = kWeaponOther;
        blocks.equipmentSlots[4] = kWeaponOther;
        blocks.equipmentSlots[5] = kAccessoryHigh;
        world.blockItems[1] = c.weapons;
        world.blocksMode = c.mode;
        EXPECT_TRUE(manager().UsesItem(blocks, kWeaponOther));
        EXPECT_TRUE(manager().ReleasesItem(blocks, kWeaponOther));
        EXPECT_EQ(blocks.equipmentSlots[0], c.replacement);
        EXPECT_EQ(blocks.equipmentSlots[4], 0u);
        EXPECT_EQ(blocks.equipmentSlots[5], kAccessoryHigh);
        ASSERT_EQ(world.blockItems[1].size(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(world.blockItems[1][i].itemId, c.after[i].itemId);
            EXPECT_EQ(world.blockItems[1][i].count, c.after[i].count);
        }
        EXPECT_FALSE(manager().ReleasesItem(blocks, kWeaponOther));
    }
}

TEST_F(EquipmentManagerTest, NewGameDefaultsAndReplacedData)
{
    GameSaveBlocks& blocks = g_gameData->SaveBlocks();
    manager().OnNewGame(blocks);
    EXPECT_EQ(blocks.equipmentSlots[0], 100001u);
    EXPECT_EQ(blocks.equipmentSlots[1], 100201u);
    EXPECT_EQ(blocks.equipmentSlots[2], 100301u);
    for (uint32_t word : blocks.equipmentFollow)
        EXPECT_EQ(word, 900000u);
    blocks.equipmentSecondSet[3] = 5;
    const uint8_t keep[1] = {0};
    manager().OnGameDataReplaced(blocks, keep);
    EXPECT_EQ(blocks.equipmentSecondSet[3], 5u);
    const uint8_t reset[1] = {1};
    manager().OnGameDataReplaced(blocks, reset);
    EXPECT_EQ(blocks.equipmentSecondSet[3], 0u);
}

TEST_F(EquipmentManagerTest, TheSameModelKeyCreatesNoNewWeaponEntity)
{
    slots()[0] = kWeaponWorse;
    manager().RequestWeaponModel();
    EXPECT_EQ(manager().GetCurrentModelKey(), WeaponModelKey(20));
    EXPECT_EQ(world.references[WeaponModelKey(20)], 1);

    world.loaded.insert(WeaponModelKey(20));
    manager().OnPartyChanged();
    EXPECT_TRUE(world.queued.empty());
    EXPECT_TRUE(world.createdNow.empty());

    // A weapon of another model is built at once when its resources are loaded.
    slots()[0] = kWeaponBetter;
    world.loaded.insert(WeaponModelKey(21));
    world.leaderWeapon = 400;
    world.entities.insert(400);
    manager().OnPartyChanged();
    EXPECT_EQ(world.createdNow, std::vector<uint32_t>({WeaponModelKey(21)}));
    EXPECT_EQ(world.replaced, (std::vector<std::pair<uint32_t, uint32_t>>{{501, 400}}));
    EXPECT_EQ(manager().GetCurrentModelKey(), WeaponModelKey(21));
    EXPECT_EQ(manager().GetNextModelKey(), 0u);
    EXPECT_EQ(world.references[WeaponModelKey(20)], 0);
    EXPECT_EQ(world.references[WeaponModelKey(21)], 1);

    manager().ReleaseWeaponModels();
    EXPECT_FALSE(manager().IsActive());
    EXPECT_EQ(world.references[WeaponModelKey(21)], 0);
}

TEST_F(EquipmentManagerTest, ANewWeaponRequestCancelsTheQueuedOne)
{
    slots()[0] = kWeaponWorse;
    manager().RequestWeaponModel();
    slots()[0] = kWeaponBetter;
    manager().OnPartyChanged();
    ASSERT_EQ(world.queued, std::vector<uint32_t>({WeaponModelKey(21)}));
    EXPECT_EQ(manager().GetPendingCreation(), 1u);

    slots()[0] = kWeaponOther;
    manager().OnPartyChanged();
    EXPECT_EQ(world.cancelled, std::vector<uint32_t>({1}));
    EXPECT_EQ(world.queued, std::vector<uint32_t>({WeaponModelKey(21), WeaponModelKey(31)}));
    EXPECT_EQ(manager().GetPendingCreation(), 2u);
    EXPECT_EQ(world.references[WeaponModelKey(21)], 0);
    EXPECT_EQ(world.references[WeaponModelKey(31)], 1);

    // The queued creation fails: nothing is handed to the leader, the model still moves on.
    manager().OnWeaponEntityCreated(0);
    EXPECT_EQ(manager().GetPendingCreation(), 0u);
    EXPECT_EQ(manager().GetCurrentModelKey(), WeaponModelKey(31));
    EXPECT_EQ(world.references[WeaponModelKey(20)], 0);
}

TEST_F(EquipmentManagerTest, AWeaponNeedsALeaderThatSharesItsResources)
{
    slots()[0] = kWeaponWorse;
    manager().RequestWeaponModel();
    slots()[0] = kWeaponBetter;
    world.leaderOrigin = 0x01000006;
    manager().OnPartyChanged();
    EXPECT_TRUE(world.queued.empty());
    world.leaderOrigin = 0x01000005;
    world.leader = 0;
    EXPECT_FALSE(manager().SpawnWeaponEntity());
    EXPECT_TRUE(world.queued.empty());
}

TEST_F(EquipmentManagerTest, ANewWeaponTheLeaderDoesNotTakeIsDestroyed)
{
    slots()[0] = kWeaponWorse;
    manager().RequestWeaponModel();
    world.leaderHasCharacter = false;
    slots()[0] = kWeaponBetter;
    world.loaded.insert(WeaponModelKey(21));
    manager().OnPartyChanged();
    EXPECT_EQ(world.destroyed, std::vector<uint32_t>({501}));
    EXPECT_TRUE(world.replaced.empty());
}

TEST_F(EquipmentManagerTest, TheLeadersFirstWeaponIsKept)
{
    slots()[0] = kWeaponWorse;
    manager().RequestWeaponModel();
    slots()[0] = kWeaponBetter;
    world.loaded.insert(WeaponModelKey(21));
    manager().OnPartyChanged();
    EXPECT_EQ(world.leaderWeapon, 501u);
    EXPECT_TRUE(world.destroyed.empty());
    EXPECT_TRUE(world.replaced.empty());
    EXPECT_EQ(manager().GetCurrentModelKey(), WeaponModelKey(21));
}

TEST_F(EquipmentManagerTest, TheSelectedWeaponSkinGivesTheModel)
{
    TableWriter weaponSkins(1);
    weaponSkins.AddRow({50}, WordRecord({{2, kWeaponOther}}));
    ASSERT_TRUE(tables.Fill(1001, weaponSkins));
    slots()[0] = kWeaponWorse;
    GameSaveBlocks& blocks = g_gameData->SaveBlocks();
    blocks.weaponSkins.Add(50);
    blocks.weaponSkins.selectedSkinId = 50;
    // Without the skin system the skin is not available.
    EXPECT_EQ(GetWeaponModelId(0), 20u);
    TestSkinWorld skinWorld;
    skinWorld.conditions = {CharacterSkinSystem::kSkinCondition};
    CharacterSkinSystem::SetWorld(&skinWorld);
    g_characterSkinSystem = CreateWorldObject<CharacterSkinSystem>();
    EXPECT_EQ(GetWeaponModelId(0), 31u);
    hub.flags = 0;
    EXPECT_EQ(GetWeaponModelId(0), 20u);
    DestroyWorldObject(g_characterSkinSystem);
    CharacterSkinSystem::SetWorld(nullptr);
}

#include <gtest/gtest.h>

#include <vector>

#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/EntityHandleRegistry.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/scene/AreaSettings.h"
#include "entity/scene/Checkpoint.h"
#include "entity/scene/QuestAreaIds.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/DifficultyLevel.h"
#include "gameplay/PlayerController.h"
#include "render/GraphicsParameterManager.h"
#include "story/ItemInventory.h"
#include "story/PlayStatistics.h"
#include "story/QuestManager.h"
#include "story/ScriptSystem.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

constexpr uint32_t kQuestTable = 1901;

std::vector<uint8_t> Words(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) {
        std::memcpy(bytes.data() + i * 4, &words[i], 4);
    }
    return bytes;
}

// A record of `head` words followed by lists of words; list n's {offset, count} goes into the
// words named by pairAt[n].
std::vector<uint8_t> RowWithLists(std::vector<uint32_t> head, const std::vector<uint32_t>& pairAt,
                                  const std::vector<std::vector<uint32_t>>& lists)
{
    for (size_t n = 0; n < lists.size(); ++n) {
        head[pairAt[n]] = uint32_t(head.size() * 4);
        head[pairAt[n] + 1] = uint32_t(lists[n].size());
        head.insert(head.end(), lists[n].begin(), lists[n].end());
    }
    return Words(head);
}

class ScriptUtilitiesTest : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        extraTables = {95, 864, 919, int32_t(kQuestTable)};
        EntityFixture::SetUp();
        g_entityHandleRegistry = CreateWorldObject<EntityHandleRegistry>();
        ASSERT_TRUE(g_entityHandleRegistry->Initialize());
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        g_itemInventory = CreateWorldObject<ItemInventory>();
        g_playStatistics = CreateWorldObject<PlayStatistics>();
        g_questManager = CreateWorldObject<QuestManager>();
        g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
        g_graphicsParameterManager = CreateWorldObject<GraphicsParameterManager>();
        g_playerController = &controller;
    }
    void TearDown() override
    {
        g_playerController = nullptr;
        DestroyWorldObject(g_graphicsParameterManager);
        DestroyWorldObject(g_placedObjectRegistry);
        DestroyWorldObject(g_questManager);
        DestroyWorldObject(g_playStatistics);
        DestroyWorldObject(g_itemInventory);
        DestroyWorldObject(g_scriptSystem);
        g_entityHandleRegistry->Shutdown();
        g_entityHandleRegistry->Release();
        DestroyWorldObject(g_entityHandleRegistry);
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
        SetDifficultyLevel(1);
    }
    // The controlled character, with battle parameters.
    void MakeControlledCharacter()
    {
        declaring.declare = {10, 14};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        ASSERT_NE(entity, nullptr);
        CharacterComponent* character = entity->GetCharacterComponent();
        ASSERT_NE(character, nullptr);
        character->battleParameters = &parameters;
        controller.controlledEntityId = entity->GetId();
    }
    const DataRow* Row(uint32_t table, uint32_t id) { return tables->FindTable(table)->FindRow(id); }

    PlayerController controller;
    BattleParameters parameters;
};

TEST_F(ScriptUtilitiesTest, TheSnapshotTakesUpToTwentyConsumablesInTableOrder)
{
    TableWriter items(1);
    for (uint32_t id = 1; id <= 30; ++id) {
        items.AddRow({id}, TableWriter::Record({0, id % 3 == 0 ? 4u : 6u}));
    }
    Fill(95, items);
    g_itemInventory->AddItem(2, 7);
    g_itemInventory->AddItem(5, 3);

    ItemSnapshot snapshot;
    snapshot.count = 3;
    TakeItemSnapshot(snapshot);
    ASSERT_EQ(snapshot.count, 20u);
    EXPECT_EQ(snapshot.entries[0].itemId, 1);
    EXPECT_EQ(snapshot.entries[1].itemId, 2);
    EXPECT_EQ(snapshot.entries[1].count, 7);
    EXPECT_EQ(snapshot.entries[2].itemId, 4) << "row 3 is not a consumable";
    EXPECT_EQ(snapshot.entries[3].count, 3);
    EXPECT_EQ(snapshot.entries[19].itemId, 29);
}

TEST_F(ScriptUtilitiesTest, RestoringACheckpointPutsItemsAndTheBattleValueBack)
{
    MakeControlledCharacter();
    parameters.battleValue = 40;
    int32_t value = -1;
    ReadBattleValue(value);
    EXPECT_EQ(value, 40);

    CheckpointRecord record;
    record.items.count = 2;
    record.items.entries[0] = {11, 5};
    record.items.entries[1] = {12, 0};
    record.battleValue = 90;
    record.restoreItems = 1;
    record.restoreBattleValue = 1;
    record.kind = 8;
    record.id = 300;
    g_itemInventory->AddItem(11, 2);
    g_itemInventory->AddItem(12, 4);
    g_scriptSystem->checkpointKind = 8;
    g_scriptSystem->checkpointId = 300;
    g_scriptSystem->checkpointSecondFlag = true;

    RestoreCheckpoint(record);
    EXPECT_EQ(g_itemInventory->GetItemCount(11), 5);
    EXPECT_EQ(g_itemInventory->GetItemCount(12), 0);
    EXPECT_EQ(parameters.battleValue, 90);
    EXPECT_TRUE(g_scriptSystem->sameCheckpoint);
    EXPECT_FALSE(g_scriptSystem->checkpointSecondFlag);
    EXPECT_EQ(g_playStatistics->GetCheckpointId(), 300);
    EXPECT_FALSE(g_itemInventory->GetDifficultyRefresh(5).done) << "without both difficulty flags";

    parameters.flags |= BattleParameters::kFlagKeepBattleValue;
    record.battleValue = 10;
    record.kind = 3;
    record.restoreItems = 0;
    g_itemInventory->SetItemCount(11, 1);
    RestoreCheckpoint(record);
    EXPECT_EQ(parameters.battleValue, 90) << "flag 0x400 keeps the battle value";
    EXPECT_EQ(g_itemInventory->GetItemCount(11), 1);
    EXPECT_FALSE(g_scriptSystem->sameCheckpoint) << "another kind";
    EXPECT_EQ(g_playStatistics->GetCheckpointId(), 0) << "only kind 8 tells the statistics";
}

TEST_F(ScriptUtilitiesTest, TheCheckpointNeedsBothDifficultyFlagsAndASetPair)
{
    SetDifficultyLevel(3);
    CheckpointRecord record;
    record.restoreDifficultyItems = 1;
    record.difficultyCondition = 1;
    RestoreCheckpoint(record);
    EXPECT_TRUE(g_itemInventory->GetDifficultyRefresh(5).done);
    EXPECT_EQ(g_itemInventory->GetDifficultyRefresh(6).difficulty, 3u);
    EXPECT_FALSE(g_scriptSystem->sameCheckpoint) << "an unset pair never matches, even {0, 0}";

    int32_t value = -1;
    ReadBattleValue(value);
    EXPECT_EQ(value, 0) << "no controlled character";

    record.items.count = 1000;  // a damaged record
    record.restoreItems = 1;
    RestoreCheckpoint(record);
}

TEST_F(ScriptUtilitiesTest, QuestAreaIdsComeFromTheFirstTenQuestsWithAValue)
{
    TableWriter quests(1);
    for (uint32_t key = 1; key <= 13; ++key) {
        std::vector<uint32_t> words(37, 0);
        words[36] = key == 2 ? 0 : 100 + key;
        quests.AddRow({key}, Words(words));
    }
    Fill(kQuestTable, quests);
    TableWriter areas(1);
    for (uint32_t key = 101; key <= 113; ++key) {
        areas.AddRow({key}, RowWithLists({0, 0, 0, 0}, {2}, {{key * 10, 0, key * 10 + 1}}));
    }
    Fill(919, areas);
    for (uint32_t key = 13; key >= 1; --key) {
        g_questManager->AddQuest(key, Row(kQuestTable, key));
    }

    IdList20 list;
    list.count = 5;
    RefreshQuestAreaIds(list);
    ASSERT_EQ(list.count, 20u) << "two non-zero ids from each of the first ten values";
    EXPECT_EQ(list.ids[0], 1010);
    EXPECT_EQ(list.ids[1], 1011) << "zero ids are skipped";
    EXPECT_EQ(list.ids[2], 1030) << "quest 2 has no area value";
    EXPECT_EQ(list.ids[19], 1111);

    g_questManager->RemoveQuest(1);
    for (uint32_t key = 3; key <= 13; ++key) {
        g_questManager->RemoveQuest(key);
    }
    RefreshQuestAreaIds(list);
    EXPECT_EQ(list.count, 0u) << "emptied first";
}

class AreaSettingsTest : public ScriptUtilitiesTest {
protected:
    void SetUp() override
    {
        ScriptUtilitiesTest::SetUp();
        TableWriter rows(1);
        // {key-less head: -, set, first enable, first disable, second enable, second disable}
        const std::vector<uint32_t> pairs = {2, 4, 6, 8};
        rows.AddRow({1}, RowWithLists(std::vector<uint32_t>(10, 0), pairs, {{10, 11}, {20, 21}, {30}, {40}}));
        rows.AddRow({2}, RowWithLists({0, 7, 0, 0, 0, 0, 0, 0, 0, 0}, pairs, {{10}, {20, 22}, {}, {40}}));
        rows.AddRow({3}, RowWithLists({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, pairs,
                                      {{1, 2, 3, 4}, {5, 6, 7, 8}, {}, {}}));
        rows.AddRow({4}, RowWithLists({0, 9, 0, 0, 0, 0, 0, 0, 0, 0}, pairs, {{}, {}, {}, {}}));
        Fill(864, rows);
        for (uint32_t group : {10u, 11u, 20u, 21u, 22u, 30u, 40u}) {
            reasons[group] = 0;
        }
    }
    uint32_t Disabled(uint32_t group) const
    {
        return g_placedObjectRegistry->GetGroupDisableReasons(PlacedObjectRegistry::kMainLayer, group) & 1u;
    }
    const std::vector<GraphicsParameterBlender::PlacedSet>& Sets() const
    {
        return g_graphicsParameterManager->GetBlender().GetPlacedSets();
    }
    std::map<uint32_t, uint32_t> reasons;
    const DataRow* current = nullptr;
};

TEST_F(AreaSettingsTest, DecodingFillsEachHalfWithAtMostSixGroups)
{
    const AreaSettingsState empty = DecodeAreaSettings(nullptr);
    EXPECT_EQ(empty.pairs[0].groupId, 0);
    EXPECT_EQ(empty.graphicsSetId, 0);

    const AreaSettingsState state = DecodeAreaSettings(Row(864, 3));
    const int32_t expectedGroups[6] = {1, 2, 3, 4, 5, 6};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(state.pairs[i].groupId, expectedGroups[i]) << i;
        EXPECT_EQ(state.pairs[i].enabled, i < 4 ? 1 : 0) << i;
    }
    EXPECT_EQ(state.pairs[6].groupId, 0) << "7 and 8 do not fit";

    const AreaSettingsState two = DecodeAreaSettings(Row(864, 2));
    EXPECT_EQ(two.graphicsSetId, 7);
    EXPECT_EQ(two.pairs[6].groupId, 40);
    EXPECT_EQ(two.pairs[6].enabled, 0);
}

TEST_F(AreaSettingsTest, SwitchingAppliesOnlyWhatChangedAndReenablesWhatIsNoLongerNamed)
{
    SwitchAreaSettings(current, 1);
    ASSERT_EQ(current, Row(864, 1));
    EXPECT_TRUE(Sets().empty()) << "both rows have no graphics set";
    EXPECT_EQ(Disabled(20), 1u);
    EXPECT_EQ(Disabled(21), 1u);
    EXPECT_EQ(Disabled(40), 1u);

    // Group 10 is disabled by someone else meanwhile: both rows name it enabled, so the switch
    // leaves it alone; group 21 is no longer named and is enabled again; 20 stays disabled.
    g_placedObjectRegistry->SetGroupEnabled(PlacedObjectRegistry::kMainLayer, 10, 0, false);
    SwitchAreaSettings(current, 2);
    EXPECT_EQ(current, Row(864, 2));
    EXPECT_EQ(Disabled(21), 0u);
    EXPECT_EQ(Disabled(22), 1u);
    EXPECT_EQ(Disabled(20), 1u);
    EXPECT_EQ(Disabled(10), 1u) << "an equal pair (10 enabled) is not applied again";
    ASSERT_EQ(Sets().size(), 1u);
    EXPECT_EQ(Sets()[0].setId, 7u);
    EXPECT_EQ(Sets()[0].viewSlot, 0u);
    EXPECT_EQ(Sets()[0].owner, 1u);

    SwitchAreaSettings(current, 2);
    EXPECT_EQ(Sets().size(), 1u) << "the current row again changes nothing";

    SwitchAreaSettings(current, 4);
    EXPECT_EQ(Disabled(20), 0u);
    EXPECT_EQ(Disabled(22), 0u);
    EXPECT_EQ(Disabled(40), 0u);
    EXPECT_EQ(Sets().size(), 2u) << "a different non-zero set is added";
}

TEST_F(AreaSettingsTest, ANewRowWithoutASetRemovesTheAreasSetsAndRowZeroClears)
{
    SwitchAreaSettings(current, 2);
    ASSERT_EQ(Sets().size(), 1u);
    SwitchAreaSettings(current, 1);
    EXPECT_TRUE(Sets().empty());
    SwitchAreaSettings(current, 2);
    SwitchAreaSettings(current, 0);
    EXPECT_EQ(current, nullptr);
    EXPECT_TRUE(Sets().empty());
    EXPECT_EQ(Disabled(20), 0u);
    EXPECT_EQ(Disabled(22), 0u);
    EXPECT_EQ(Disabled(40), 0u);

    SwitchAreaSettings(current, 1);
    SwitchAreaSettings(current, 99);
    EXPECT_EQ(current, nullptr) << "a missing row clears too";
    EXPECT_EQ(Disabled(21), 0u);
    ClearAreaSettings(current);
    EXPECT_EQ(current, nullptr);
}

}  // namespace

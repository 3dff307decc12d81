#include "game/app/AddOnContentManager.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "data/tables/DataTable.h"
#include "game/services/AddOnContentListener.h"
#include "save/GameData.h"
#include "save/GameSaveBlocks.h"
#include "story/ItemInventory.h"
#include "tools/content/TableWriter.h"

namespace {

// Tables built at test time, handed to the manager through its table lookup.
class TableSet {
public:
    TableSet() = default;
    TableSet(const TableSet&) = delete;
    TableSet& operator=(const TableSet&) = delete;
    ~TableSet()
    {
        for (auto& entry : m_tables) {
            entry.second->ReleaseArrays();
        }
    }
    void Add(uint32_t id, const TableWriter& writer)
    {
        auto& bytes = m_bytes[id];
        bytes = writer.Build();
        auto table = std::make_unique<DataTable>();
        ASSERT_GE(table->Build(bytes.data(), bytes.size()), 0) << id;
        m_tables[id] = std::move(table);
    }
    const DataTable* Find(uint32_t id) const
    {
        auto it = m_tables.find(id);
        return it == m_tables.end() ? nullptr : it->second.get();
    }

private:
    std::map<uint32_t, std::vector<uint8_t>> m_bytes;
    std::map<uint32_t, std::unique_ptr<DataTable>> m_tables;
};

TableSet* g_tables = nullptr;
const DataTable* LookUp(uint32_t id)
{
    return g_tables != nullptr ? g_tables->Find(id) : nullptr;
}

// A record of 32-bit words followed by a zero-terminated text at byte `words.size() * 4`.
std::vector<uint8_t> RecordWithText(std::initializer_list<uint32_t> words, const std::string& text)
{
    std::vector<uint8_t> record = TableWriter::Record(words);
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    while (record.size() % 4 != 0) {
        record.push_back(0);
    }
    return record;
}

// Row of table 1009: item id in word 3, condition kind in the half at byte 16, value in word 5.
std::vector<uint8_t> ItemRecord(uint32_t itemId, uint16_t kind, uint32_t value)
{
    return TableWriter::Record({0, 0, 0, itemId, kind, value});
}

// Records every notification; holds the items listed in `held`.
class RecordingListener final : public AddOnContentListener {
public:
    bool ReleasesItem(GameSaveBlocks&, uint32_t itemId) override
    {
        asked.push_back(itemId);
        for (uint32_t id : held) {
            if (id == itemId) {
                return true;
            }
        }
        return false;
    }
    void OnItemReleased(GameSaveBlocks&, uint32_t itemId) override { released.push_back(itemId); }
    void OnFirstAddOnRemoved(GameSaveBlocks&, uint32_t) override { ++firstRemoved; }
    void OnItemsReset(GameSaveBlocks&) override { ++resets; }
    bool UsesItem(GameSaveBlocks&, uint32_t itemId) override
    {
        for (uint32_t id : held) {
            if (id == itemId) {
                return true;
            }
        }
        return false;
    }

    std::vector<uint32_t> held;
    std::vector<uint32_t> asked;
    std::vector<uint32_t> released;
    int firstRemoved = 0;
    int resets = 0;
};

class RecordingQueue final : public AddOnNoticeQueue {
public:
    void QueueNotice(uint32_t noticeId) override { notices.push_back(noticeId); }
    std::vector<uint32_t> notices;
};

class AddOnContentManagerTest : public ::testing::Test {
protected:
    // Item rows: 501 always available (1174/2), 502 only with add-on 2 (1174/3), 503 only with
    // add-on 1 (1174/1), 504 has no condition.
    void SetUp() override
    {
        TableWriter items(1);
        items.AddRow({501}, ItemRecord(9001, AddOnContentManager::kConditionContent, 2));
        items.AddRow({502}, ItemRecord(9002, AddOnContentManager::kConditionContent, 3));
        items.AddRow({503}, ItemRecord(9003, AddOnContentManager::kConditionContent, 1));
        items.AddRow({504}, ItemRecord(9004, 0, 0));
        m_tables.Add(AddOnContentManager::kAddOnItemTable, items);
        TableWriter conditions(1);
        conditions.AddRow({3}, TableWriter::Record({0, 1}));
        conditions.AddRow({1}, TableWriter::Record({0, 0}));
        m_tables.Add(AddOnContentManager::kContentConditionTable, conditions);
        g_tables = &m_tables;
        AddOnContentManager::SetTableLookup(&LookUp);

        g_gameData = CreateWorldObject<GameData>();
        g_itemInventory = CreateWorldObject<ItemInventory>();
        g_addOnContentManager = CreateWorldObject<AddOnContentManager>();
        g_addOnContentManager->SetFlags(AddOnContentManager::kFirstAddOnPresent);
        g_addOnContentManager->AddListener(&m_first);
        g_addOnContentManager->AddListener(&m_second);
    }
    void TearDown() override
    {
        DestroyWorldObject(g_addOnContentManager);
        DestroyWorldObject(g_itemInventory);
        DestroyWorldObject(g_gameData);
        AddOnContentManager::SetTableLookup(nullptr);
        g_tables = nullptr;
    }
    AddOnContentManager& Manager() { return *g_addOnContentManager; }
    GameSaveBlocks& Blocks() { return g_gameData->SaveBlocks(); }

    TableSet m_tables;
    RecordingListener m_first;
    RecordingListener m_second;
};

TEST_F(AddOnContentManagerTest, ContentConditions)
{
    using M = AddOnContentManager;
    struct Case {
        uint32_t flags;
        uint16_t kind;
        uint32_t value;
        bool expected;
    };
    const Case cases[] = {
        {0, M::kConditionContent, 4, true},  // always present
        {0, M::kConditionContent, 2, true},
        {0, M::kConditionContent, 1, false},
        {M::kFirstAddOnPresent, M::kConditionContent, 1, true},
        {M::kFirstAddOnPresent, M::kConditionContent, 3, false},
        {M::kSecondAddOnInstalled, M::kConditionContent, 3, true},
        {M::kThirdAddOnInstalled, M::kConditionContent, 5, true},
        {M::kSecondAddOnInstalled, M::kConditionContent, 5, false},
        {M::kThirdAddOnInstalled, M::kConditionContent, 6, true},
        {M::kFirstAddOnPresent, M::kConditionContent, 6, false},
        {7, M::kConditionContent, 7, false},
        {7, M::kConditionContent, 0, false},
        {7, M::kConditionInstalled, 1, false},  // nothing counts as installed
        {7, M::kConditionInstalled, 2, false},
        {7, 0, 0, false},                        // no condition
        {7, 1234, 1, false},
    };
    for (const Case& c : cases) {
        Manager().SetFlags(c.flags);
        EXPECT_EQ(Manager().EvaluateContentCondition(c.kind, c.value), c.expected)
            << "flags " << c.flags << " kind " << c.kind << " value " << c.value;
    }
    EXPECT_TRUE(Manager().IsContentConditionFlagged(M::kConditionContent, 3));
    EXPECT_FALSE(Manager().IsContentConditionFlagged(M::kConditionContent, 1));
    EXPECT_FALSE(Manager().IsContentConditionFlagged(M::kConditionContent, 77)) << "missing row";
    EXPECT_FALSE(Manager().IsContentConditionFlagged(M::kConditionInstalled, 3)) << "other kinds";
}

TEST_F(AddOnContentManagerTest, ContentIdsFollowTheFlags)
{
    using M = AddOnContentManager;
    EXPECT_EQ(M::ContentIdsToEnable(M::kFirstAddOnPresent),
              (std::vector<uint32_t>{10080, 10040, 10092, 10010, 10060, 10070, 10050}))
        << "no add-on installed: 10020 and 10030 stay off, 10010 is on";
    EXPECT_EQ(M::ContentIdsToEnable(7),
              (std::vector<uint32_t>{10080, 10040, 10092, 10010, 10060, 10020, 10070, 10030, 10050}));
    EXPECT_EQ(M::ContentIdsToEnable(0), (std::vector<uint32_t>{10080, 10040, 10092, 10060, 10070, 10050}));

    Manager().OnDataTablesReady();
    EXPECT_EQ(Manager().GetFlags(), M::kFirstAddOnPresent) << "add-ons 2 and 3 never count as installed";
}

TEST_F(AddOnContentManagerTest, ContentPathGroupsRegisterOnceEach)
{
    TableWriter groups(1);
    groups.AddRow({1}, RecordWithText({0, 0, 16, 7}, "dlc/first"));
    groups.AddRow({2}, RecordWithText({0, 0, 16, 0}, "ignored"));  // group id 0
    groups.AddRow({3}, RecordWithText({0, 0, 0, 9}, ""));           // no name
    groups.AddRow({4}, RecordWithText({0, 0, 16, 8}, "dlc/first"));  // same name again
    groups.AddRow({5}, RecordWithText({0, 0, 16, 9}, "dlc/second"));
    m_tables.Add(AddOnContentManager::kContentGroupTable, groups);
    TableWriter members(1);
    members.AddRow({1}, RecordWithText({0, 16, 7, 1}, "a.pac"));
    members.AddRow({2}, RecordWithText({0, 16, 9, 0}, "c.pac"));
    members.AddRow({3}, RecordWithText({0, 16, 7, 0}, std::string(80, 'x')));  // cut to 63 characters
    m_tables.Add(AddOnContentManager::kContentMemberTable, members);

    ResourceManager* resources = ResourceManager::Create(1);
    ASSERT_NE(resources, nullptr);
    Manager().RegisterContentPaths();

    const FileGroup* first = resources->FindFileGroup("dlc/first");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->entries.size(), 2u) << "the refused duplicate did not replace the first group";
    EXPECT_STREQ(first->entries[0].name, "a.pac");
    EXPECT_EQ(first->entries[0].length, 5u);
    EXPECT_EQ(first->entries[0].flag, 1);
    EXPECT_EQ(first->entries[1].length, 63u);
    EXPECT_EQ(std::strlen(first->entries[1].name), 63u);
    const FileGroup* second = resources->FindFileGroup("dlc/second");
    ASSERT_NE(second, nullptr) << "groups after a refused one still register";
    ASSERT_EQ(second->entries.size(), 1u);
    EXPECT_STREQ(second->entries[0].name, "c.pac");
    EXPECT_EQ(resources->FindFileGroup("ignored"), nullptr);
    // A second registration of every group is refused by the manager, group by group.
    EXPECT_EQ(resources->RegisterFileGroup("dlc/second", nullptr, 0), kResultResourceGroupExists);
    Manager().RegisterContentPaths();
    EXPECT_EQ(resources->FindFileGroup("dlc/second")->entries.size(), 1u);

    resources->Shutdown();
    ResourceManager::Destroy();
}

TEST_F(AddOnContentManagerTest, NewGameRecordsAvailableItems)
{
    Manager().OnNewGame(Blocks());
    EXPECT_GE(Blocks().dlcItems.Find(501), 0);
    EXPECT_LT(Blocks().dlcItems.Find(502), 0) << "add-on 2 is not installed";
    EXPECT_GE(Blocks().dlcItems.Find(503), 0);
    EXPECT_LT(Blocks().dlcItems.Find(504), 0) << "no condition is not available";
    EXPECT_TRUE(Manager().HasAddOnItem(501));
    EXPECT_TRUE(Manager().HasAnyAddOnContent());
    AddOnPlatformState demo;
    demo.demoMode = true;
    Manager().SetPlatformState(demo);
    EXPECT_FALSE(Manager().HasAddOnItem(501)) << "nothing counts in demo mode";
    EXPECT_FALSE(Manager().HasAnyAddOnContent());
}

TEST_F(AddOnContentManagerTest, UnavailableItemsAreForgottenOnlyWhenNotifying)
{
    Manager().OnNewGame(Blocks());
    ASSERT_GE(Blocks().dlcItems.Find(503), 0);
    // Add-on 1 goes away: row 503 is no longer available.
    Manager().SetFlags(0);
    m_second.held = {9003};
    Manager().SyncAddOnItems(Blocks(), false);
    EXPECT_GE(Blocks().dlcItems.Find(503), 0) << "a silent sync keeps the record";
    EXPECT_TRUE(m_first.asked.empty());

    Manager().SyncAddOnItems(Blocks(), true);
    EXPECT_LT(Blocks().dlcItems.Find(503), 0);
    EXPECT_EQ(m_first.asked, (std::vector<uint32_t>{9003}));
    EXPECT_EQ(m_second.asked, (std::vector<uint32_t>{9003}));
    EXPECT_EQ(m_first.released, (std::vector<uint32_t>{9003})) << "every listener hears once";
    EXPECT_EQ(m_second.released, (std::vector<uint32_t>{9003}));
    EXPECT_GE(Blocks().dlcItems.Find(501), 0);

    // An item nobody held is forgotten without the released notice.
    Manager().SetFlags(AddOnContentManager::kFirstAddOnPresent);
    Manager().SyncAddOnItems(Blocks(), true);
    Manager().SetFlags(0);
    m_second.held.clear();
    Manager().SyncAddOnItems(Blocks(), true);
    EXPECT_EQ(m_first.released.size(), 1u);
}

TEST_F(AddOnContentManagerTest, FirstAddOnRemovedReachesTheListeners)
{
    Manager().SetFlags(0);
    Blocks().flags = GameSaveBlocks::kUsedFirstAddOn;
    Manager().SyncAddOnItems(Blocks(), false);
    EXPECT_EQ(m_first.firstRemoved, 0);
    Manager().SyncAddOnItems(Blocks(), true);
    EXPECT_EQ(m_first.firstRemoved, 1);
    EXPECT_EQ(m_second.firstRemoved, 1);
    Manager().SetFlags(AddOnContentManager::kFirstAddOnPresent);
    Manager().SyncAddOnItems(Blocks(), true);
    EXPECT_EQ(m_first.firstRemoved, 1);
}

TEST_F(AddOnContentManagerTest, GrantGivesTheItemOnce)
{
    Manager().OnNewGame(Blocks());
    EXPECT_TRUE(Manager().GrantAddOnItem(501));
    EXPECT_TRUE(Manager().GrantAddOnItem(501));
    EXPECT_EQ(g_itemInventory->GetItemCount(9001), 1);
    EXPECT_TRUE(Manager().IsAddOnItemInUse(501));
    EXPECT_FALSE(Manager().IsAddOnItemInUse(503));
    EXPECT_FALSE(Manager().GrantAddOnItem(999)) << "a missing row gives nothing";

    // A replaced game with the reset option gives the items again, once.
    const uint8_t reset[] = {1};
    Manager().OnGameDataReplaced(Blocks(), reset);
    EXPECT_EQ(m_first.resets, 1);
    EXPECT_TRUE(Manager().GrantAddOnItem(501));
    EXPECT_TRUE(Manager().GrantAddOnItem(501));
    EXPECT_EQ(g_itemInventory->GetItemCount(9001), 2);
}

TEST_F(AddOnContentManagerTest, GrantWithoutAFreeRecordStillGivesOnce)
{
    // Every record is taken by other rows, so row 501 cannot be recorded.
    for (uint32_t row = 1; row <= DlcItemListData::kRecordCount; ++row) {
        ASSERT_TRUE(Blocks().dlcItems.Insert(row));
    }
    EXPECT_FALSE(Blocks().dlcItems.Insert(600));
    Manager().SyncAddOnItems(Blocks(), false);
    ASSERT_LT(Blocks().dlcItems.Find(501), 0);
    for (int call = 0; call < 3; ++call) {
        EXPECT_TRUE(Manager().GrantAddOnItem(501)) << call;
    }
    EXPECT_EQ(g_itemInventory->GetItemCount(9001), 1);
}

TEST_F(AddOnContentManagerTest, RecordsStaySortedAndReuseFreedIndices)
{
    DlcItemListData& items = Blocks().dlcItems;
    for (uint32_t row : {50u, 10u, 30u, 20u, 40u}) {
        ASSERT_TRUE(items.Insert(row));
    }
    EXPECT_FALSE(items.Insert(30)) << "recorded once";
    for (uint32_t i = 1; i < items.pairCount; ++i) {
        EXPECT_LT(items.pairs[i - 1].rowId, items.pairs[i].rowId);
    }
    const int32_t index = items.Find(30);
    ASSERT_TRUE(items.Remove(30));
    EXPECT_FALSE(items.Remove(30));
    EXPECT_EQ(items.status[index], 0u);
    ASSERT_TRUE(items.Insert(35));
    EXPECT_EQ(items.Find(35), index) << "the freed record serves the next row";
    EXPECT_EQ(items.status[index], DlcItemListData::kRecorded);
}

TEST_F(AddOnContentManagerTest, SaveCompatibility)
{
    constexpr uint32_t kNoMessage = 0xFFFFFFFF;
    struct Case {
        const char* what;
        int32_t loadResult;
        uint32_t signature;
        uint32_t saveFlags;
        uint32_t buildNumber;
        bool demo;
        uint8_t option;
        bool loadable;
        uint32_t message;
    };
    const Case cases[] = {
        {"clean", 0, LoadedSave::kBlockSignature, 0, 0, false, 0, true, kNoMessage},
        {"not found", static_cast<int32_t>(0x9615000D), LoadedSave::kBlockSignature, 0, 0, false, 0, false, 76},
        {"bad signature", 0, 0x12345678, 0, 0, false, 0, false, 76},
        {"failed load", -5, LoadedSave::kBlockSignature, 0, 0, false, 0, false, 77},
        {"demo, not demo save", 0, LoadedSave::kBlockSignature, 0, 0, true, 0, false, 77},
        {"demo, restricted", 0, LoadedSave::kBlockSignature, 0x30000, 0, true, 0, false, 79},
        {"demo, restricted, option", 0, LoadedSave::kBlockSignature, 0x30000, 0, true, 1, false, 99},
        {"demo, fine", 0, LoadedSave::kBlockSignature, 0x10000, 0, true, 0, true, kNoMessage},
        {"used add-on 3", 0, LoadedSave::kBlockSignature, 0x10, 0, false, 0, false, 71},
        {"used add-on 2 before any warning", 0, LoadedSave::kBlockSignature, 0x8 | 0x80, 99999, false, 0, false, 69},
        {"newer build", 0, LoadedSave::kBlockSignature, 0, 200, false, 0, true, 73},
        {"older build", 0, LoadedSave::kBlockSignature, 0, 50, false, 0, true, kNoMessage},
    };
    AddOnPlatformState platform;
    platform.buildNumber = 100;
    for (const Case& c : cases) {
        platform.demoMode = c.demo;
        Manager().SetPlatformState(platform);
        LoadedSave save;
        save.loadResult = c.loadResult;
        save.blockSignature = c.signature;
        save.flags = c.saveFlags;
        save.buildNumber = c.buildNumber;
        uint32_t message = kNoMessage;
        EXPECT_EQ(Manager().CheckSaveCompatibility(save, &message, c.option), c.loadable) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST_F(AddOnContentManagerTest, SaveWarningsAboutUnavailableItems)
{
    // The save records row 502 (add-on 2 content), which is not available here, and a listener
    // still uses its item: the load is allowed with a warning.
    LoadedSave save;
    ASSERT_TRUE(save.blocks.dlcItems.Insert(502));
    uint32_t message = 0;
    EXPECT_TRUE(Manager().CheckSaveCompatibility(save, &message, 0));
    EXPECT_EQ(message, 0u) << "nobody uses the item";
    m_first.held = {9002};
    EXPECT_EQ(Manager().FindUnavailableAddOnItem(save.blocks, 0, 0), 502u);
    EXPECT_EQ(Manager().FindUnavailableAddOnItem(save.blocks, 1, 0), 0u) << "its condition row is flagged";
    EXPECT_EQ(Manager().FindUnavailableAddOnItem(save.blocks, 2, 0), 502u);
    EXPECT_EQ(Manager().FindUnavailableAddOnItem(save.blocks, 3, 3), 502u);
    EXPECT_EQ(Manager().FindUnavailableAddOnItem(save.blocks, 3, 1), 0u);
    EXPECT_TRUE(Manager().CheckSaveCompatibility(save, &message, 0));
    EXPECT_EQ(message, AddOnContentManager::kMessageItemsUnavailable);

    // Add-on 1 used by the save but absent: the skin block's flag decides.
    Manager().SetFlags(0);
    LoadedSave first;
    first.flags = 0x80;
    message = 0;
    EXPECT_TRUE(Manager().CheckSaveCompatibility(first, &message, 0));
    EXPECT_EQ(message, 0u);
    first.blocks.characterSkins.flags = CharacterSkinData::kConditionHeld;
    EXPECT_TRUE(Manager().CheckSaveCompatibility(first, &message, 0));
    EXPECT_EQ(message, AddOnContentManager::kMessageFirstAddOnMissing);
}

TEST_F(AddOnContentManagerTest, NoticesAreQueuedOncePerSystemSave)
{
    struct Case {
        bool steam;
        bool eos;
        std::vector<uint32_t> notices;
    };
    const Case cases[] = {
        {true, true, {232, 234}},  // the Steam notice wins
        {false, true, {233, 235}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        g_gameData->SystemFlags() = 0;
        AddOnPlatformState platform;
        platform.steamActive = c.steam;
        platform.eosActive = c.eos;
        Manager().SetPlatformState(platform);
        RecordingQueue queue;
        EXPECT_TRUE(Manager().QueueAddOnNotices(queue));
        EXPECT_EQ(queue.notices, c.notices);
        EXPECT_EQ(g_gameData->SystemFlags(), 0x180u);
        RecordingQueue again;
        EXPECT_FALSE(Manager().QueueAddOnNotices(again));
        EXPECT_TRUE(again.notices.empty());
    }
    // Installed add-ons have their own notices.
    g_gameData->SystemFlags() = 0x180;
    Manager().SetFlags(7);
    RecordingQueue installed;
    EXPECT_TRUE(Manager().QueueAddOnNotices(installed));
    EXPECT_EQ(installed.notices, (std::vector<uint32_t>{205, 223}));
    EXPECT_EQ(g_gameData->SystemFlags(), 0x1980u);
}

TEST_F(AddOnContentManagerTest, ListensToTheGameDataWhileInitialised)
{
    ASSERT_TRUE(Manager().Initialize());
    ASSERT_EQ(g_gameData->Listeners().size(), 1u);
    EXPECT_EQ(g_gameData->Listeners()[0], static_cast<GameDataListener*>(&Manager()));
    Manager().Shutdown();
    EXPECT_TRUE(g_gameData->Listeners().empty());
    Manager().RemoveListener(&m_first);
    Manager().SyncAddOnItems(Blocks(), true);
    EXPECT_TRUE(m_first.asked.empty());
}

}  // namespace

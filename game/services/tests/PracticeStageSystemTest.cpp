#include "game/services/PracticeStageSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/WorldObject.h"
#include "save/GameData.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"

namespace {

// Accepts transitions while `accept` is set and writes down what it is asked.
class RecordingWorld final : public PracticeStageWorld {
public:
    uint64_t GetCurrentMapId() const override { return currentMap; }
    bool GetControlledPlacement(float position[3], float rotation[3]) const override
    {
        if (!hasCharacter) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            position[i] = 10.0f + i;
            rotation[i] = 0.5f * i;
        }
        return true;
    }
    bool RequestTransition(const MapTransitionRequest& request) override
    {
        requests.push_back(request);
        return accept;
    }
    void OnEnterAccepted() override { log.push_back("enter accepted"); }
    void SetPracticePresentation(bool on) override { log.push_back(on ? "practice form" : "normal form"); }
    void ClearCombatActionHolder() override { log.push_back("combat holder"); }
    void RefreshQuestInteractions() override { log.push_back("quest refresh"); }
    void SetPartyRestartFlag() override { log.push_back("party flag"); }
    bool IsConditionMet(uint32_t condition) const override { return condition == 77; }
    void ResetPracticeBattle(bool refill) override { log.push_back(refill ? "reset with refill" : "reset"); }
    void BroadcastEvent(uint32_t eventId) override { log.push_back("event " + std::to_string(eventId)); }

    uint64_t currentMap = 1234;
    bool hasCharacter = true;
    bool accept = true;
    std::vector<MapTransitionRequest> requests;
    std::vector<std::string> log;
};

class PracticeStageSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({PracticeStageSystem::kLocationTable, PracticeStageSystem::kEntryTable}));
        TableWriter locations(1);
        locations.AddRow({40}, TableWriter::Record({0, 0, 0, 0, 0, 0, 0, 0, 0, 555}));
        ASSERT_TRUE(tables.Fill(PracticeStageSystem::kLocationTable, locations));
        g_gameData = CreateWorldObject<GameData>();
        g_practiceStageWorld = &world;
        practice = CreateWorldObject<PracticeStageSystem>();
        g_practiceStageSystem = practice;
    }
    void TearDown() override
    {
        DestroyWorldObject(practice);
        EXPECT_EQ(g_gameData->PracticeUseCounter().load(), 0) << "the practice use is let go with the system";
        DestroyWorldObject(g_gameData);
        g_practiceStageWorld = nullptr;
    }
    // Enters and arrives in the practice map.
    void EnterAndArrive(const PracticeReturnPoint& from)
    {
        ASSERT_TRUE(practice->Enter(from));
        practice->OnMapSetUp(PracticeStageSystem::kPracticeMapId);
        ASSERT_NE(practice->GetFlags() & PracticeStageSystem::kInStage, 0u);
    }

    TestTableSet tables;
    RecordingWorld world;
    PracticeStageSystem* practice = nullptr;
};

TEST_F(PracticeStageSystemTest, EnterSavesTheReturnPointAndAsksForThePracticeMap)
{
    PracticeReturnPoint from;
    from.entryId = 9;
    SetPracticeOption(PracticeStageSystem::kOptionSettingsBit, true);
    ASSERT_TRUE(practice->Enter(from));
    EXPECT_EQ(practice->GetReturnPoint().mapId, 1234u) << "map 0 is the current map";
    EXPECT_EQ(practice->GetReturnPoint().position[2], 12.0f);
    EXPECT_EQ(practice->GetReturnPoint().rotation[1], 0.5f);
    ASSERT_EQ(world.requests.size(), 1u);
    const MapTransitionRequest& enter = world.requests[0];
    EXPECT_EQ(enter.transitionKind, 19u);
    EXPECT_EQ(enter.requestKind, 2u);
    EXPECT_EQ(enter.firstWord, 32u);
    EXPECT_EQ(enter.mapId, PracticeStageSystem::kPracticeMapId);
    EXPECT_EQ(enter.settingsWord, 0x65u);
    EXPECT_EQ(enter.setting16, 255);
    EXPECT_FALSE(enter.usePlacement);
    EXPECT_TRUE(practice->HoldsPracticeUse());
    EXPECT_EQ(g_gameData->PracticeUseCounter().load(), 1);
    EXPECT_EQ(world.log, (std::vector<std::string>{"enter accepted"}));

    practice->OnMapSetUp(999);  // another map: nothing
    EXPECT_EQ(practice->GetFlags(), 0u);
    practice->OnMapSetUp(PracticeStageSystem::kPracticeMapId);
    EXPECT_FALSE(practice->Enter(from)) << "not while in the practice stage";
    from.entryFlag = 1;
    practice->OnStageLeaving();
    ASSERT_TRUE(practice->Enter(from));
    EXPECT_EQ(world.requests.back().transitionKind, 25u);
    EXPECT_EQ(g_gameData->PracticeUseCounter().load(), 1) << "a new enter replaces the held use";
}

TEST_F(PracticeStageSystemTest, ARefusedTransitionChangesNoFlag)
{
    world.accept = false;
    PracticeReturnPoint from;
    from.mapId = 42;
    EXPECT_FALSE(practice->Enter(from));
    EXPECT_EQ(practice->GetReturnPoint().mapId, 42u) << "the return point is kept all the same";
    EXPECT_FALSE(practice->HoldsPracticeUse());
    EXPECT_FALSE(practice->Leave()) << "not in the practice stage";
    practice->Restart();
    EXPECT_EQ(practice->GetFlags(), 0u);

    world.accept = true;
    EnterAndArrive(from);
    world.accept = false;
    EXPECT_FALSE(practice->Leave());
    EXPECT_EQ(practice->GetFlags(), PracticeStageSystem::kInStage);
}

TEST_F(PracticeStageSystemTest, LeavingReturnsToTheSavedPlaceOrTheWorldMapLocation)
{
    PracticeReturnPoint from;
    from.entryId = 9;
    EnterAndArrive(from);
    ASSERT_TRUE(practice->Leave());
    const MapTransitionRequest& back = world.requests.back();
    EXPECT_EQ(back.transitionKind, 20u);
    EXPECT_EQ(back.firstWord, 32u);
    EXPECT_EQ(back.mapId, 1234u) << "the map that was current at entry";
    EXPECT_EQ(back.entryId, 9u);
    EXPECT_EQ(back.wordAfter, 8u);
    EXPECT_TRUE(back.usePlacement);
    EXPECT_EQ(back.position[0], 10.0f);
    EXPECT_EQ(back.settingsWord, 0u);
    EXPECT_EQ(practice->GetFlags(), PracticeStageSystem::kInStage | PracticeStageSystem::kReturnPending);
    practice->OnStageLeaving();
    EXPECT_FALSE(practice->HoldsPracticeUse());
    practice->OnStageEntered();
    EXPECT_EQ(practice->GetFlags(), 0u);
    EXPECT_EQ(world.log, (std::vector<std::string>{"enter accepted", "practice form", "combat holder", "normal form",
                                                   "quest refresh"}));

    from.locationRow = 40;
    EnterAndArrive(from);
    ASSERT_TRUE(practice->Leave());
    EXPECT_EQ(world.requests.back().transitionKind, 7u);
    EXPECT_EQ(world.requests.back().mapId, PracticeStageSystem::kWorldMapId);
    EXPECT_FALSE(world.requests.back().usePlacement) << "not to the saved position";
    EXPECT_EQ(g_gameData->GetWorldMapLocation(), 555u);
}

TEST_F(PracticeStageSystemTest, ARestartRefillsTheSpecialGaugeOnlyWithOption5Or6)
{
    EnterAndArrive(PracticeReturnPoint{});
    practice->OnStageReset();  // no restart asked: nothing
    struct Case {
        int option;
        const char* reset;
    };
    const Case cases[] = {{-1, "reset"}, {5, "reset with refill"}, {6, "reset with refill"}, {4, "reset"}};
    for (const Case& c : cases) {
        for (uint32_t bit : {4u, 5u, 6u}) {
            SetPracticeOption(bit, static_cast<int>(bit) == c.option);
        }
        world.log.clear();
        practice->Restart();
        EXPECT_NE(practice->GetFlags() & PracticeStageSystem::kRestartPending, 0u);
        const MapTransitionRequest& restart = world.requests.back();
        EXPECT_EQ(restart.transitionKind, 13u);
        EXPECT_EQ(restart.mapId, 0u);
        EXPECT_EQ(restart.firstWord, 0u);
        EXPECT_EQ(restart.entryId, PracticeStageSystem::kRestartEntryId);
        EXPECT_EQ(restart.settingsWord, 0x64u);
        practice->OnStageReset();
        EXPECT_EQ(world.log, (std::vector<std::string>{"party flag", c.reset, "event 2021"})) << c.option;
        EXPECT_EQ(practice->GetFlags(), PracticeStageSystem::kInStage);
    }
}

TEST_F(PracticeStageSystemTest, EntryAvailability)
{
    TableWriter entries(1);
    std::vector<uint8_t> open = TableWriter::Record({0, 0, 0, 76, 0, 0, 0});
    open[24] = 1;
    entries.AddRow({1}, open);                                  // byte 24: always
    entries.AddRow({2}, TableWriter::Record({0, 0, 0, 0, 0, 0, 0}));   // no condition: never
    entries.AddRow({3}, TableWriter::Record({0, 0, 0, 77, 0, 0, 0}));  // condition met
    entries.AddRow({4}, TableWriter::Record({0, 0, 0, 78, 0, 0, 0}));  // condition not met
    ASSERT_TRUE(tables.Fill(PracticeStageSystem::kEntryTable, entries));
    EXPECT_TRUE(practice->IsEntryAvailable(1)) << "even though its condition fails";
    EXPECT_FALSE(practice->IsEntryAvailable(2));
    EXPECT_TRUE(practice->IsEntryAvailable(3));
    EXPECT_FALSE(practice->IsEntryAvailable(4));
    EXPECT_FALSE(practice->IsEntryAvailable(5)) << "a missing row";
    g_gameData->GameFlags() |= 1u << 2;
    EXPECT_TRUE(practice->IsEntryAvailable(4)) << "every entry with a condition is unlocked";
    EXPECT_FALSE(practice->IsEntryAvailable(2));
}

TEST_F(PracticeStageSystemTest, PracticeOptionsAreBitsOfTheGameData)
{
    SetPracticeOption(33, true);
    EXPECT_EQ(g_gameData->PracticeOptions()[1], 2u);
    EXPECT_TRUE(IsPracticeOptionSet(33));
    SetPracticeOption(33, false);
    SetPracticeOption(64, true);  // past the option words: ignored
    EXPECT_EQ(g_gameData->PracticeOptions()[0] | g_gameData->PracticeOptions()[1], 0u);
    EXPECT_FALSE(IsPracticeOptionSet(64));
}

}  // namespace

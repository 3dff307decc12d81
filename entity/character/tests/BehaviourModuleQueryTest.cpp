#include <gtest/gtest.h>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "gameplay/BehaviourModule.h"
#include "gameplay/PlayerController.h"

namespace {

using namespace character_model_test;

class PlainModule final : public BehaviourModule {
public:
    bool IsActive() const override { return active; }
    bool active = true;
};

BehaviourModule* MakePlainModule(uint32_t, uint32_t, const uint64_t*)
{
    return new PlainModule();
}

// Modules of data table 71: priority (byte 16), command row (+104), mode actions in the rows
// that serve as mode rows (+52, +56), byte 138.
constexpr uint32_t kCommandModule = BehaviourModuleComponent::kCommandModule;  // priority 5, command 30
constexpr uint32_t kModeModule = BehaviourModuleComponent::kModeModule;        // priority 7
constexpr uint32_t kLow = 201;     // priority 6, command 25
constexpr uint32_t kTop = 202;     // priority 4, command 20
constexpr uint32_t kBlocker = 203; // priority 8, byte 138
constexpr uint32_t kPlayerRow = 50;  // a kind-1 character
// Mode rows (also of table 71, read as mode rows).
constexpr uint32_t kModeRowA = 301;  // +52 = 11, +56 = 12
constexpr uint32_t kModeRowB = 302;  // +52 = 21, +56 = 0
constexpr uint32_t kModeRow72 = 303; // +52 = 31

class BehaviourQueries : public CharacterModelFixture {
protected:
    void SetUp() override
    {
        moreTables = {71, 728};
        CharacterModelFixture::SetUp();
        TableWriter characters(1);
        characters.AddRow({kHostileRow}, CharacterRecord(2).Build());
        characters.AddRow({kPlayerRow}, CharacterRecord(1).Word(8, 1).Build());
        Fill(26, characters);
        TableWriter modules(1);
        modules.AddRow({kCommandModule}, RowBytes(160).Word(16, 5).Word(104, 30).Build());
        modules.AddRow({kModeModule}, RowBytes(160).Word(16, 7).Build());
        modules.AddRow({kLow}, RowBytes(160).Word(16, 6).Word(104, 25).Build());
        modules.AddRow({kTop}, RowBytes(160).Word(16, 4).Word(104, 20).Build());
        modules.AddRow({kBlocker}, RowBytes(160).Word(16, 8).Byte(138, 1).Build());
        modules.AddRow({kModeRowA}, RowBytes(160).Word(52, 11).Word(56, 12).Build());
        modules.AddRow({kModeRowB}, RowBytes(160).Word(52, 21).Build());
        modules.AddRow({kModeRow72}, RowBytes(160).Word(52, 31).Word(56, 32).Build());
        Fill(71, modules);
        TableWriter commands(1);
        commands.AddRow({20}, TableWriter::Record({0, 7, 8}));
        Fill(728, commands);
        for (uint32_t id : {kCommandModule, kModeModule, kLow, kTop, kBlocker}) {
            RegisterBehaviourModuleClass(id, &MakePlainModule);
        }
        g_playerController = CreateWorldObject<PlayerController>();
    }
    void TearDown() override
    {
        CharacterModelFixture::TearDown();
        for (uint32_t id : {kCommandModule, kModeModule, kLow, kTop, kBlocker}) {
            RegisterBehaviourModuleClass(id, nullptr);
        }
        DestroyWorldObject(g_playerController);
        g_playerController = nullptr;
    }
    BehaviourModuleComponent* Player()
    {
        Entity* entity = Build(CharacterRequest(kPlayerRow));
        return entity != nullptr ? entity->Get<BehaviourModuleComponent>() : nullptr;
    }
    static void GiveMode(BehaviourModuleComponent& modules, uint32_t id, uint32_t modeRow)
    {
        BehaviourModule* module = modules.FindModule(id);
        ASSERT_NE(module, nullptr);
        module->hasMode = true;
        module->modeRow = FindTableRow(71, modeRow);
    }
};

TEST_F(BehaviourQueries, CharactersOfKindOneCarryModulesBoundToTheirCombatComponent)
{
    Entity* hostile = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(hostile, nullptr);
    EXPECT_EQ(hostile->Get<BehaviourModuleComponent>(), nullptr) << "kind 2";
    BehaviourModuleComponent* modules = Player();
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(modules->targeting.combat, modules->GetEntity()->Get<CharacterCombatComponent>())
        << "bound before activation";
}

TEST_F(BehaviourQueries, TheCommandRowComesFromModule76TheAbilitySetOrTheModulesTopDown)
{
    BehaviourModuleComponent* modules = Player();
    ASSERT_NE(modules, nullptr);
    modules->AddModule(kLow, nullptr);
    modules->AddModule(kTop, nullptr);
    EXPECT_EQ(modules->GetCommandRowId(), 20u) << "the top module's";
    EXPECT_EQ(modules->GetCommandValue(1), 8u) << "column 2 of data table 728 row 20";
    modules->FindModule(kTop)->removalRequested = 1;
    EXPECT_EQ(modules->GetCommandRowId(), 25u) << "a module flagged for removal is skipped";
    EXPECT_EQ(modules->GetCommandValue(1), 0u) << "no row 25";
    modules->FindModule(kTop)->removalRequested = 0;

    AbilitySet* set7 = g_playerController->abilitySets.AddSet(7);
    set7->ready = true;
    EXPECT_EQ(modules->GetCommandRowId(), 20u) << "ability sets not in use";
    g_playerController->abilitySets.inUse = 1;
    EXPECT_EQ(modules->GetCommandRowId(), 4u) << "ability set 7 ready, no module 76";

    modules->AddModule(kCommandModule, nullptr);
    EXPECT_EQ(modules->GetCommandRowId(), 20u) << "module 76 here without the controlled character's state bit";
    g_playerController->controlledEntityId = modules->GetEntity()->GetId();
    modules->FindModule(kCommandModule)->stateByte = 1;
    EXPECT_EQ(modules->GetCommandRowId(), 30u) << "module 76's own command row";
}

TEST_F(BehaviourQueries, ACommandIsTakenByABlockingModuleAReadyControlOrKind12)
{
    BehaviourModuleComponent* modules = Player();
    ASSERT_NE(modules, nullptr);
    EXPECT_FALSE(modules->CanTakeCommand());
    g_playerController->controlState = 3;
    EXPECT_TRUE(modules->CanTakeCommand()) << "control state 3, the state controller idle";
    g_playerController->controlState = 1;
    modules->controlObject.ready = true;
    EXPECT_TRUE(modules->CanTakeCommand()) << "the control object is ready";
    modules->controlObject.ready = false;
    g_playerController->flagWord = 0x2;
    EXPECT_TRUE(modules->CanTakeCommand()) << "flag word bit 1 and kind 12 allowed";
    g_playerController->flagWord = 0;
    modules->AddModule(kBlocker, nullptr);
    EXPECT_TRUE(modules->CanTakeCommand()) << "byte 138";

    BehaviourModuleComponent loose;
    EXPECT_FALSE(loose.CanTakeCommand()) << "no entity: no character or combat component";
}

TEST_F(BehaviourQueries, ModeActionsFollowModule72TheConditionsAndTheTopMode)
{
    BehaviourModuleComponent* modules = Player();
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(modules->GetTopModeAction52(), 0u) << "no module";
    modules->AddModule(kTop, nullptr);
    EXPECT_EQ(modules->GetTopModeAction52(), 0u) << "a top module without a mode";
    GiveMode(*modules, kTop, kModeRowA);
    EXPECT_EQ(modules->GetTopModeAction52(), 11u);
    EXPECT_EQ(modules->GetTopModeAction56(), 12u);
    EXPECT_EQ(modules->GetTopMode(), FindTableRow(71, kModeRowA));

    g_playerController->condition76 = true;
    EXPECT_EQ(modules->GetTopModeAction52(), 11u) << "condition 76 without ability set 9";
    AbilitySet* set9 = g_playerController->abilitySets.AddSet(9);
    EXPECT_EQ(modules->GetTopModeAction52(), 353u);
    set9->state = 1;
    EXPECT_EQ(modules->GetTopModeAction52(), 352u);
    g_playerController->condition82 = true;
    EXPECT_EQ(modules->GetTopModeAction52(), 394u);

    modules->AddModule(kModeModule, nullptr);
    GiveMode(*modules, kModeModule, kModeRow72);
    EXPECT_EQ(modules->GetTopModeAction52(), 31u) << "module 72's mode wins";
    GiveMode(*modules, kTop, kModeRowB);
    EXPECT_EQ(modules->GetTopModeAction56(), 0u) << "the top mode's own 0 ends the question";
    static_cast<PlainModule*>(modules->FindModule(kTop))->active = false;
    EXPECT_EQ(modules->GetTopModeAction52(), 31u) << "the top active module is module 72";
}

}  // namespace

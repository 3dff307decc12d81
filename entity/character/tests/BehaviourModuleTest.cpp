#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "gameplay/BehaviourModule.h"
#include "gameplay/PlayerController.h"
#include "platform/core/DeltaTimer.h"

namespace {

using namespace character_model_test;

// Every module call, in order, as "<id> <call>".
std::vector<std::string> g_calls;

class LoggingModule final : public BehaviourModule {
public:
    explicit LoggingModule(uint32_t id) : m_id(id) {}
    ~LoggingModule() override { Log("destroyed"); }
    void OnAdded() override { Log("added"); }
    void OnRemoved(uint8_t reason) override { Log("removed " + std::to_string(reason)); }
    void OnBecameTop() override { Log("top"); }
    void OnLostTop() override { Log("lost top"); }
    void OnReset(uint8_t) override { Log("reset"); }
    bool IsActive() const override { return active; }
    void PeekInput(const DeltaTimer&, const InputActionState*, Entity*, MovementCommand*) override { Log("peek"); }
    bool ConsumeInput(const DeltaTimer&, const InputActionState*, Entity*, MovementCommand*) override
    {
        Log("consume");
        return consumes;
    }
    void OnNotifyA(uint64_t) override { Log("notify"); }

    bool active = true;
    bool consumes = false;

private:
    void Log(const std::string& what) { g_calls.push_back(std::to_string(m_id) + " " + what); }
    uint32_t m_id;
};

BehaviourModule* MakeLoggingModule(uint32_t rowId, uint32_t, const uint64_t*)
{
    return new LoggingModule(rowId);
}

// Module ids of data table 71 and their priorities (byte 16).
constexpr uint32_t kA = 101;  // 5
constexpr uint32_t kB = 102;  // 5
constexpr uint32_t kC = 103;  // 3
constexpr uint32_t kD = 104;  // 9
constexpr uint32_t kResetDropped = 105;  // 4, byte 137 set
constexpr uint32_t kFlaggedFirst = 110;  // 110 to 119, priority 1
constexpr uint32_t kGauge = BehaviourModuleComponent::kGaugeModule;

class BehaviourModules : public CharacterModelFixture {
protected:
    void SetUp() override
    {
        moreTables = {71};
        CharacterModelFixture::SetUp();
        TableWriter modules(1);
        modules.AddRow({kGauge}, RowBytes(160).Word(16, 2).Build());
        for (uint32_t id : {kA, kB, kC, kD, kResetDropped}) {
            const uint32_t priority = id == kC ? 3 : (id == kD ? 9 : (id == kResetDropped ? 4 : 5));
            modules.AddRow({id}, RowBytes(160).Word(16, priority).Byte(137, id == kResetDropped ? 1 : 0).Build());
        }
        for (uint32_t id = kFlaggedFirst; id < kFlaggedFirst + 10; ++id) {
            modules.AddRow({id}, RowBytes(160).Word(16, 1).Build());
        }
        Fill(71, modules);
        for (uint32_t id : {kGauge, kA, kB, kC, kD, kResetDropped}) {
            RegisterBehaviourModuleClass(id, &MakeLoggingModule);
        }
        for (uint32_t id = kFlaggedFirst; id < kFlaggedFirst + 10; ++id) {
            RegisterBehaviourModuleClass(id, &MakeLoggingModule);
        }
        g_calls.clear();
    }
    void TearDown() override
    {
        component.RemoveAllModules();
        for (uint32_t id : {kGauge, kA, kB, kC, kD, kResetDropped}) {
            RegisterBehaviourModuleClass(id, nullptr);
        }
        for (uint32_t id = kFlaggedFirst; id < kFlaggedFirst + 10; ++id) {
            RegisterBehaviourModuleClass(id, nullptr);
        }
        CharacterModelFixture::TearDown();
    }
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        component.CollectModuleIds(&ids);
        return ids;
    }

    BehaviourModuleComponent component;
};

TEST_F(BehaviourModules, ModulesOrderByPriorityAndTheTopChangeIsAnnouncedOnlyWhenItHappens)
{
    component.AddModule(kA, nullptr);
    component.AddModule(kB, nullptr);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{kA, kB}));
    EXPECT_EQ(component.GetTopModuleId(), kB) << "among equal priorities the newer is nearer the top";
    component.AddModule(kC, nullptr);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{kA, kB, kC}));
    EXPECT_EQ(component.GetTopModuleId(), kC);
    g_calls.clear();
    component.AddModule(kD, nullptr);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{kD, kA, kB, kC}));
    EXPECT_EQ(g_calls, std::vector<std::string>{"104 added"}) << "the top is unchanged: no top notifications";
    g_calls.clear();
    component.AddModule(kA, nullptr);
    EXPECT_TRUE(g_calls.empty()) << "an id already listed adds nothing, not even OnAdded";
    component.RemoveModule(kC, 7);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"103 lost top", "102 top", "103 removed 7", "103 destroyed"}));
}

TEST_F(BehaviourModules, RemovalRequestsFillFourSlotsAndTheFifthReplacesTheFirst)
{
    EXPECT_EQ(component.RequestRemoveModule(7), 0u);
    EXPECT_EQ(component.RequestRemoveModule(7), 0u) << "the slot the first call filled";
    EXPECT_EQ(component.GetPendingRemoval(1), 0u);
    component.ApplyRequests();

    EXPECT_EQ(component.RequestRemoveModule(5), 0u);
    EXPECT_EQ(component.RequestRemoveModule(7), 1u);
    EXPECT_EQ(component.RequestRemoveModule(7), 1u);
    EXPECT_EQ(component.GetPendingRemoval(0), 5u);
    EXPECT_EQ(component.GetPendingRemoval(1), 7u);
    EXPECT_EQ(component.RequestRemoveModule(8), 2u);
    EXPECT_EQ(component.RequestRemoveModule(9), 3u);
    EXPECT_EQ(component.RequestRemoveModule(10), 4u) << "all four were full";
    EXPECT_EQ(component.GetPendingRemoval(0), 10u) << "slot 0 lost its earlier request";
    EXPECT_EQ(component.GetPendingRemoval(1), 7u);
}

TEST_F(BehaviourModules, AnAddRequestCancelledByALaterRemovalButNotTheOtherWayRound)
{
    component.RequestRemoveModule(kA);
    component.RequestAddModule(kA);
    component.ApplyRequests();
    EXPECT_EQ(Ids(), std::vector<uint32_t>{kA}) << "removal first, then the add stays pending and is applied";
    component.RequestAddModule(kB);
    component.RequestRemoveModule(kB);
    EXPECT_EQ(component.GetPendingAdd(), 0u);
    component.ApplyRequests();
    EXPECT_EQ(Ids(), std::vector<uint32_t>{kA});
}

TEST_F(BehaviourModules, AReplaceRemovesEverythingThenAddsThenAppliesRemovalsAndTheAdd)
{
    component.AddModule(kA, nullptr);
    component.AddModule(kD, nullptr);
    component.RequestReplaceModules(kB);
    component.RequestRemoveModule(kB);
    component.RequestAddModule(kC);
    g_calls.clear();
    component.ApplyRequests();
    EXPECT_EQ(Ids(), std::vector<uint32_t>{kC});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"104 removed 1", "104 destroyed", "101 lost top", "101 removed 1",
                                                 "101 destroyed", "102 added", "102 top", "102 lost top", "102 removed 0",
                                                 "102 destroyed", "103 added", "103 top"}));
    g_calls.clear();
    component.ApplyRequests();
    EXPECT_TRUE(g_calls.empty()) << "nothing pending: nothing happens";
}

TEST_F(BehaviourModules, TheActiveTopSkipsInactiveModules)
{
    EXPECT_EQ(component.GetTopModule(false), nullptr);
    component.AddModule(kA, nullptr);
    component.AddModule(kB, nullptr);
    for (uint32_t id : {kA, kB}) {
        static_cast<LoggingModule*>(component.FindModule(id))->active = false;
    }
    EXPECT_EQ(component.GetTopModule(true), nullptr);
    EXPECT_EQ(component.GetTopModule(false), component.FindModule(kB));
    EXPECT_FALSE(component.HasActiveModule());
    static_cast<LoggingModule*>(component.FindModule(kA))->active = true;
    EXPECT_EQ(component.GetTopModule(true), component.FindModule(kA));
}

TEST_F(BehaviourModules, EveryModuleFlaggedForRemovalGoesInOneInputStepHoweverMany)
{
    component.AddModule(kD, nullptr);
    for (uint32_t id = kFlaggedFirst; id < kFlaggedFirst + 10; ++id) {
        component.AddModule(id, nullptr);
        component.FindModule(id)->removalRequested = 1;
    }
    ASSERT_EQ(component.GetModuleCount(), 11u);
    DeltaTimer frame;
    component.InputStep(frame, nullptr, nullptr, nullptr);
    EXPECT_EQ(Ids(), std::vector<uint32_t>{kD}) << "ten flagged modules, all removed";
    EXPECT_EQ(g_calls.back(), "104 consume") << "the new top takes the rest of the input step";
}

TEST_F(BehaviourModules, AReturnToIdleDropsTheModulesThatAskForIt)
{
    g_playerController = CreateWorldObject<PlayerController>();
    g_playerController->overridePercentage = 40;
    g_playerController->overrideFlag = true;
    component.AddModule(kA, nullptr);
    component.AddModule(kResetDropped, nullptr);
    g_calls.clear();
    component.ResetModules(2);
    EXPECT_EQ(Ids(), std::vector<uint32_t>{kA});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"101 reset", "105 reset", "105 lost top", "101 top", "105 removed 2",
                                                 "105 destroyed"}));
    EXPECT_EQ(g_playerController->overridePercentage, 100u);
    EXPECT_FALSE(g_playerController->overrideFlag);
    DestroyWorldObject(g_playerController);
    g_playerController = nullptr;
}

TEST_F(BehaviourModules, EndingTheGaugeModuleSnapsTheSpecialGaugeDownAStep)
{
    declaring.declare.push_back(g_componentTypeIndex<BehaviourModuleComponent>);
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* modules = entity->Get<BehaviourModuleComponent>();
    ASSERT_NE(modules, nullptr);
    BattleParameters* parameters = entity->Get<CharacterCombatComponent>()->GetBattleParameters();
    const struct {
        uint32_t before;
        bool keep;
        uint32_t after;
    } cases[] = {{30000, false, 25200}, {16800, false, 8400}, {8400, false, 0}, {25200, false, 16800},
                 {0, false, 0},         {30000, true, 30000}};
    for (const auto& c : cases) {
        modules->AddModule(kGauge, nullptr);
        parameters->specialGauge = c.before;
        modules->EndGaugeModule(c.keep);
        EXPECT_EQ(parameters->specialGauge, c.after) << c.before << (c.keep ? " kept" : "");
        EXPECT_FALSE(modules->HasModule(kGauge)) << "module 49 goes in every case";
    }
    parameters->specialGauge = 30000;
    parameters->specialGaugeLocked = true;
    modules->EndGaugeModule(false);
    EXPECT_EQ(parameters->specialGauge, 30000u) << "the game-wide hold keeps it";
}

TEST_F(BehaviourModules, TheModuleEventNamesTheEntity)
{
    struct Log final : GameEventListener {
        void OnGameEvent(const GameEvent& event) override
        {
            ids.push_back(event.GetEventId());
            entity = event.Find(GameEvent::kKindEntityId);
            three = event.GetParam1();
        }
        std::vector<uint32_t> ids;
        uint64_t entity = 0;
        int64_t three = 0;
    } log;
    g_eventBus->AddListener(&log);
    BehaviourModuleComponent::AnnounceModuleEvent(0);
    EXPECT_TRUE(log.ids.empty());
    BehaviourModuleComponent::AnnounceModuleEvent(42);
    EXPECT_EQ(log.ids, std::vector<uint32_t>{4003});
    EXPECT_EQ(log.entity, 42u);
    EXPECT_EQ(log.three, 3);
    g_eventBus->RemoveListener(&log);
}

TEST_F(BehaviourModules, NotificationsReachTheModulesFromTheTopDown)
{
    component.AddModule(kA, nullptr);
    component.AddModule(kC, nullptr);
    g_calls.clear();
    component.NotifyA(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"103 notify", "101 notify"}));
}

}  // namespace

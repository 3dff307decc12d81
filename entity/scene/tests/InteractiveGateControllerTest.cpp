#include "entity/scene/InteractiveGateController.h"

#include <gtest/gtest.h>

#include <vector>

#include "entity/scene/SceneControllerList.h"
#include "game/world/WorldObject.h"
#include "platform/core/DeltaTimer.h"
#include "story/EventBus.h"
#include "story/ScriptSystem.h"
#include "world/InteractiveObjectManager.h"

namespace {

constexpr uint32_t kGateId = 70;

class NoticeRecorder final : public GameEventListener {
public:
    void OnGameEvent(const GameEvent& event) override
    {
        if (event.GetEventId() == InteractiveGateController::kNoticeEvent) {
            notices.push_back({event.GetParam(1), event.GetParam(2)});
        }
    }
    std::vector<std::pair<int64_t, int64_t>> notices;
};

class InteractiveGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_interactiveObjectManager = CreateWorldObject<InteractiveObjectManager>();
        g_eventBus = CreateWorldObject<EventBus>();
        g_eventBus->AddListener(&recorder);
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        g_scriptSystem->AdoptSceneControllerList(new SceneControllerList());
        list = SceneControllerList::Get();
        list->OnStageStart();
        gate = &g_interactiveObjectManager->AddGate(kGateId);
    }
    void TearDown() override
    {
        for (SceneControllerBinding* binding : bindings) {
            binding->Unbind();
            binding->Release();
        }
        DestroyWorldObject(g_scriptSystem);
        DestroyWorldObject(g_eventBus);
        DestroyWorldObject(g_interactiveObjectManager);
    }
    SceneControllerBinding* Bound(const SceneControllerKey& option = {})
    {
        auto* binding = new SceneControllerBinding();
        EXPECT_TRUE(list->Register(binding, SceneControllerRequest{SceneControllerKey::FromLayoutId(kGateId), 0, 2}));
        binding->SetKey(option);
        bindings.push_back(binding);
        return binding;
    }
    static InteractiveGateController* Controller(SceneControllerBinding* binding)
    {
        return static_cast<InteractiveGateController*>(binding->GetController());
    }
    void Step()
    {
        DeltaTimer timer;
        list->FrameUpdate(timer);
    }

    NoticeRecorder recorder;
    SceneControllerList* list = nullptr;
    InteractiveGate* gate = nullptr;
    std::vector<SceneControllerBinding*> bindings;
};

TEST_F(InteractiveGateTest, ClosingWaitsForTheGateAndTellsTheScriptsOnceItHasClosed)
{
    gate->SetPosition(1);
    SceneControllerBinding* binding = Bound();
    binding->SetWantedState(2);
    InteractiveGateController* controller = Controller(binding);
    EXPECT_EQ(controller->GetMachineState(), 1);
    EXPECT_EQ(controller->GetMode(), 1);
    EXPECT_TRUE(gate->IsMoving());
    EXPECT_EQ(gate->GetTarget(), 0);
    EXPECT_EQ(gate->GetWatcherCount(), 1u) << "waiting registers with the gate";
    EXPECT_FALSE(controller->IsComplete());
    EXPECT_TRUE(recorder.notices.empty());

    Step();
    EXPECT_FALSE(controller->IsComplete()) << "still moving";
    gate->FinishMove();
    Step();
    EXPECT_TRUE(controller->IsComplete());
    EXPECT_EQ(gate->GetWatcherCount(), 0u) << "done unregisters";
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0], std::make_pair(int64_t(kGateId), InteractiveGateController::kNoticeClosed));
    Step();
    EXPECT_EQ(recorder.notices.size(), 1u) << "once per state";
}

TEST_F(InteractiveGateTest, OpeningNotifiesAtOnceAndCompletesWhenOpen)
{
    SceneControllerBinding* binding = Bound();
    binding->SetWantedState(6);
    InteractiveGateController* controller = Controller(binding);
    EXPECT_EQ(controller->GetMachineState(), 2);
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].second, InteractiveGateController::kNoticeAtOnce);
    EXPECT_EQ(gate->GetTarget(), 1);
    EXPECT_TRUE(gate->GetLastOpenFlag()) << "mode 1 opens with the flag";
    gate->FinishMove();
    Step();
    EXPECT_TRUE(controller->IsComplete());

    binding->SetWantedState(0);
    EXPECT_EQ(controller->GetMachineState(), 0);
    EXPECT_TRUE(gate->IsOpen()) << "idle leaves the gate where it is";
}

TEST_F(InteractiveGateTest, ModeThreeHoldsTheListWhileItOpensTheGateWhenIdle)
{
    SceneControllerBinding* binding = Bound(SceneControllerKey{{0, 5, 0, 0}});
    binding->SetWantedState(5);  // close, notifying at once
    InteractiveGateController* controller = Controller(binding);
    EXPECT_EQ(controller->GetMode(), 3);
    EXPECT_EQ(controller->GetMachineState(), 3);
    EXPECT_TRUE(controller->IsComplete()) << "the gate is closed already";

    binding->SetWantedState(0);
    EXPECT_EQ(controller->GetMachineState(), 4) << "idle in mode 3 goes on to keep the gate open";
    EXPECT_TRUE(controller->IsHoldingList());
    EXPECT_EQ(list->GetHoldRequestCount(), 1);
    EXPECT_EQ(gate->GetTarget(), 1);
    EXPECT_FALSE(gate->GetLastOpenFlag()) << "mode 3 opens without the flag";
    gate->FinishMove();
    DeltaTimer timer;
    controller->Update(timer);  // the list itself updates only controllers with a requested state
    EXPECT_FALSE(controller->IsHoldingList());
    EXPECT_EQ(list->GetHoldRequestCount(), 0);
}

TEST_F(InteractiveGateTest, AReportOfTroubleClosesTheGateSlowlyWithoutOptionP)
{
    gate->SetPosition(1);
    SceneControllerBinding* binding = Bound();
    binding->SetWantedState(1);
    ASSERT_EQ(gate->GetWatcherCount(), 1u);
    EXPECT_EQ(gate->GetLastTimeValue(), 0);
    gate->Report(2);
    Step();
    EXPECT_EQ(gate->GetTarget(), 0);
    EXPECT_EQ(gate->GetLastTimeValue(), 1200);
    InteractiveGateController* controller = Controller(binding);
    EXPECT_FALSE(controller->IsComplete());
    controller->AllowComplete();
    EXPECT_TRUE(controller->IsComplete()) << "the close allows completion without option Q";
}

TEST_F(InteractiveGateTest, LeavingTheCloseBeforeItsNoticeSendsItAtOnceAndFinishMovesAtOnce)
{
    gate->SetPosition(1);
    SceneControllerBinding* binding = Bound();
    binding->SetWantedState(1);
    EXPECT_TRUE(recorder.notices.empty());
    binding->SetWantedState(6);
    ASSERT_GE(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].second, InteractiveGateController::kNoticeAtOnce);
    Controller(binding)->Finish();
    EXPECT_EQ(gate->GetTarget(), 1);
    EXPECT_EQ(gate->GetLastTimeValue(), 10000);
}

TEST_F(InteractiveGateTest, AGateTakesFourControllersAndTellsThemWhenItGoes)
{
    struct Watcher final : InteractiveGateWatcher {
        void OnGateReport(int32_t) override {}
        void OnGateRemoved() override { ++removed; }
        int removed = 0;
    } watchers[5];
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(gate->Register(&watchers[i]));
    }
    EXPECT_FALSE(gate->Register(&watchers[4]));
    g_interactiveObjectManager->RemoveGate(kGateId);
    EXPECT_EQ(watchers[0].removed, 1);
    EXPECT_EQ(watchers[4].removed, 0);
    EXPECT_EQ(g_interactiveObjectManager->FindGate(kGateId), nullptr);
}

}  // namespace

#include "entity/scene/SceneController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/core/EntityHandleRegistry.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/NavigationAgentComponent.h"
#include "entity/core/NavigationLinkComponent.h"
#include "nav/NavigationSystem.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/scene/ModelVariantController.h"
#include "entity/scene/SceneControllerKinds.h"
#include "entity/scene/SceneControllerList.h"
#include "entity/scene/SceneControllerRequestList.h"
#include "platform/core/DeltaTimer.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "story/ScriptSystem.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

// Keeps every scene mark message the scripts are offered.
class MarkRecorder final : public ScriptMessageHandler {
public:
    bool OnScriptMessage(const ScriptMessage& message, uint32_t) override
    {
        if (message.GetType() == SceneMarkMessage::kType) {
            seen.push_back(static_cast<const SceneMarkMessage&>(message));
        }
        return false;
    }
    std::vector<SceneMarkMessage> seen;
};

// A placement record of a kind with a parameter block right after the 96-byte head.
struct PlacementRecord {
    uint8_t bytes[112] = {};
    PlacementRecord(uint32_t kind, uint32_t layoutId, uint32_t subKind, uint32_t linked = 0)
    {
        const uint32_t offset = 96;
        std::memcpy(bytes + 4, &kind, 4);
        std::memcpy(bytes + 8, &layoutId, 4);
        std::memcpy(bytes + 88, &offset, 4);
        std::memcpy(bytes + 92, &linked, 4);
        std::memcpy(bytes + 96, &subKind, 4);
    }
};

SceneControllerRequest Request(int32_t kind, uint32_t layoutId, uint32_t value = 0)
{
    return SceneControllerRequest{SceneControllerKey::FromLayoutId(layoutId), value, kind};
}

class SceneControllerTest : public EntityFixture {
protected:
    void SetUp() override
    {
        g_navigationSystem = &navigation;
        EntityFixture::SetUp();
        g_entityHandleRegistry = CreateWorldObject<EntityHandleRegistry>();
        ASSERT_TRUE(g_entityHandleRegistry->Initialize());
        g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
        g_featureRestrictions = CreateWorldObject<FeatureRestrictions>();
        g_partySystem = CreateWorldObject<PartySystem>();
        g_playerController = CreateWorldObject<PlayerController>();
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        g_scriptSystem->AdoptSceneControllerList(new SceneControllerList());
        g_scriptSystem->AddMessageHandler(&marks);
        list = SceneControllerList::Get();
        ASSERT_NE(list, nullptr);
        list->OnStageStart();
    }
    void TearDown() override
    {
        DestroyWorldObject(g_scriptSystem);
        DestroyWorldObject(g_playerController);
        DestroyWorldObject(g_partySystem);
        DestroyWorldObject(g_featureRestrictions);
        DestroyWorldObject(g_placedObjectRegistry);
        g_entityHandleRegistry->Shutdown();
        g_entityHandleRegistry->Release();
        DestroyWorldObject(g_entityHandleRegistry);
        EntityFixture::TearDown();
        g_navigationSystem = nullptr;
    }

    SceneControllerBinding* Bound(const SceneControllerRequest& request)
    {
        auto* binding = new SceneControllerBinding();
        EXPECT_TRUE(list->Register(binding, request));
        return binding;
    }

    Entity* Character()
    {
        const uint32_t originId = (1u << 24) | kCharacterRow;
        EntityCreateInfo request;
        request.originId = originId;
        request.voiceByte = 0xFF;
        request.variationId = 6;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{originId, 0, 0});
        return manager->CreateEntityNow(request);
    }

    MarkRecorder marks;
    SceneControllerList* list = nullptr;
    NavigationSystem navigation;
};

TEST_F(SceneControllerTest, TwoRequestersOfOnePlacedObjectStartAndStopItOnce)
{
    SceneControllerBinding* first = Bound(Request(1, 40));
    SceneControllerBinding* second = Bound(Request(1, 40));
    EXPECT_EQ(first->GetController(), second->GetController());
    EXPECT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(40), 1);
    EXPECT_EQ(g_placedObjectRegistry->GetLoadRequestCount(40), 1);

    first->Unbind();
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(40), 1) << "the second requester still holds it";
    EXPECT_EQ(list->GetCount(), 1u);
    second->Unbind();
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(40), 0);
    EXPECT_EQ(g_placedObjectRegistry->GetLoadRequestCount(40), 0);
    EXPECT_EQ(list->GetCount(), 0u) << "the list drops the controller once only its own reference is left";
    first->Release();
    second->Release();
}

TEST_F(SceneControllerTest, TheHighestWantedStateWinsAndTheNextHighestFollowsItsRemoval)
{
    SceneControllerBinding* bindings[5];
    for (SceneControllerBinding*& binding : bindings) {
        binding = Bound(Request(4, 0));
    }
    SceneController* controller = bindings[0]->GetController();
    struct Step {
        int binding;
        int32_t wanted;
        int32_t state;
        bool restricted;
    };
    const Step steps[] = {
        {0, 2, 2, true},
        {1, 1, 2, true},   // lower: entered, not applied
        {2, 3, 3, true},   // higher wins
        {2, 0, 2, true},   // removing it applies the next highest
        {0, 0, 1, true},
        {1, 0, 0, false},  // the last requester leaves: its state is applied
    };
    for (const Step& step : steps) {
        bindings[step.binding]->SetWantedState(step.wanted);
        EXPECT_EQ(controller->GetState(), step.state) << "binding " << step.binding << " wants " << step.wanted;
        EXPECT_EQ(g_featureRestrictions->IsRestrictionSet(17), step.restricted);
    }

    for (int i = 0; i < 4; ++i) {
        bindings[i]->SetWantedState(1);
    }
    EXPECT_EQ(controller->GetRequesterCount(), 4u);
    bindings[4]->SetWantedState(5);
    EXPECT_EQ(controller->GetRequesterCount(), 4u) << "a fifth requester is not entered";
    EXPECT_EQ(controller->GetState(), 1);
    for (SceneControllerBinding* binding : bindings) {
        binding->Unbind();
        binding->Release();
    }
    EXPECT_FALSE(g_featureRestrictions->IsRestrictionSet(17));
}

TEST_F(SceneControllerTest, APlacedObjectHoldCompletesOnceItsEntityIsThereOrANoticeSaysSo)
{
    Entity* entity = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(entity, nullptr);
    g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 41, entity->GetId());
    SceneControllerBinding* present = Bound(Request(1, 41));
    SceneControllerBinding* absent = Bound(Request(1, 42));
    present->SetWantedState(2);
    absent->SetWantedState(2);
    EXPECT_TRUE(present->GetController()->CompleteIfState(2));
    EXPECT_FALSE(present->GetController()->CompleteIfState(3)) << "only in its own state";
    EXPECT_FALSE(absent->GetController()->CompleteIfState(2));
    EXPECT_NE(list->GetFlags() & SceneControllerList::kBusyMark, 0u);

    list->ForwardRequest(42, 3, 0);
    EXPECT_TRUE(absent->GetController()->CompleteIfState(2));
    present->SetWantedState(0);
    absent->SetWantedState(0);
    EXPECT_EQ(list->GetFlags() & SceneControllerList::kBusyMark, 0u);
    for (SceneControllerBinding* binding : {present, absent}) {
        binding->Unbind();
        binding->Release();
    }
}

TEST_F(SceneControllerTest, AScriptMessageControllerCodesEveryBitOfItsValue)
{
    SceneControllerBinding* binding = Bound(Request(6, 7, 0b101));
    binding->SetWantedState(2);
    binding->SetWantedState(0);
    ASSERT_EQ(marks.seen.size(), 2u);
    struct Case {
        uint32_t bit;
        uint32_t on;
        uint32_t off;
    };
    for (const Case& c : {Case{0, 2, 1}, Case{1, 0, 0}, Case{2, 2, 1}}) {
        EXPECT_EQ(marks.seen[0].CodeOf(c.bit), c.on) << c.bit;
        EXPECT_EQ(marks.seen[1].CodeOf(c.bit), c.off) << c.bit;
    }
    EXPECT_EQ(marks.seen[0].key, SceneControllerKey::FromLayoutId(7));
    binding->Unbind();
    binding->Release();
}

TEST_F(SceneControllerTest, APartyMarkWithoutAPartyIsAppliedOnceAPartyExists)
{
    SceneControllerBinding* binding = Bound(Request(7, 0, 0b10));
    auto* controller = static_cast<PartyMarkController*>(binding->GetController());
    binding->SetWantedState(1);
    EXPECT_TRUE(controller->IsPending());
    EXPECT_FALSE(controller->IsComplete());
    EXPECT_TRUE(marks.seen.empty());

    Entity* leader = Character();
    ASSERT_NE(leader, nullptr);
    g_partySystem->SetLeaderId(leader->GetId());
    DeltaTimer timer;
    list->FrameUpdate(timer);
    EXPECT_FALSE(controller->IsPending());
    EXPECT_TRUE(controller->IsComplete());
    ASSERT_EQ(marks.seen.size(), 1u);
    EXPECT_EQ(marks.seen[0].CodeOf(1), 2u);
    EXPECT_EQ(marks.seen[0].key.words[0], kCharacterRow);
    binding->Unbind();
    binding->Release();
}

TEST_F(SceneControllerTest, AComponentFlagControllerFlagsTheObjectsLinkWhileOn)
{
    declaring.declare = {g_componentTypeIndex<NavigationLinkComponent>};
    Entity* entity = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(entity, nullptr);
    auto* link = entity->Get<NavigationLinkComponent>();
    ASSERT_NE(link, nullptr);
    g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 51, entity->GetId());
    SceneControllerBinding* present = Bound(Request(8, 51));
    present->SetWantedState(2);
    EXPECT_EQ(link->requestedSet, 1);
    EXPECT_TRUE(present->GetController()->CompleteIfState(2));
    EXPECT_TRUE(present->GetController()->IsBusy());
    present->SetWantedState(0);
    EXPECT_EQ(link->requestedSet, 0) << "leaving clears the flag";
    EXPECT_FALSE(present->GetController()->IsBusy());

    // An object whose entity comes later is flagged when the notice delivers it.
    Entity* late = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(late, nullptr);
    SceneControllerBinding* absent = Bound(Request(8, 52));
    absent->SetWantedState(1);
    EXPECT_FALSE(absent->GetController()->CompleteIfState(1));
    absent->GetController()->Deliver(3, late->GetId());
    EXPECT_EQ(late->Get<NavigationLinkComponent>()->requestedSet, 1);
    EXPECT_TRUE(absent->GetController()->CompleteIfState(1));
    absent->SetWantedState(0);
    EXPECT_EQ(late->Get<NavigationLinkComponent>()->requestedSet, 0);
    for (SceneControllerBinding* binding : {present, absent}) {
        binding->Unbind();
        binding->Release();
    }
}

TEST_F(SceneControllerTest, PartyMarksReachTheNavigationAgentsOnlyWithTheMarkingSetting)
{
    declaring.declare = {g_componentTypeIndex<NavigationAgentComponent>};
    Entity* leader = Character();
    Entity* own = Character();
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(own, nullptr);
    g_partySystem->SetLeaderId(leader->GetId());
    g_playerController->controlledEntityId = own->GetId();
    auto* leaderAgent = leader->Get<NavigationAgentComponent>();
    auto* ownAgent = own->Get<NavigationAgentComponent>();
    ASSERT_NE(leaderAgent, nullptr);

    SceneControllerBinding* binding = Bound(Request(7, 0, 0b1001));
    auto* controller = static_cast<PartyMarkController*>(binding->GetController());
    binding->SetWantedState(2);
    EXPECT_EQ(leaderAgent->GetSlotByte(0), 0) << "the marking setting is off";
    EXPECT_EQ(controller->GetMarkedCount(), 0u);

    g_playerController->markingSetting = true;
    DeltaTimer timer;
    list->FrameUpdate(timer);
    EXPECT_EQ(controller->GetMarkedCount(), 2u) << "the setting changes what can be marked: applied again";
    for (NavigationAgentComponent* agent : {leaderAgent, ownAgent}) {
        EXPECT_EQ(agent->GetSlotByte(0), 2);
        EXPECT_EQ(agent->GetSlotByte(3), 2);
        EXPECT_EQ(agent->GetSlotByte(1), 0);
        EXPECT_NE(agent->GetAgent()->flags & NavigationAgent::kSettingsDirty, 0u);
        agent->GetAgent()->flags &= ~NavigationAgent::kSettingsDirty;
    }
    list->FrameUpdate(timer);
    EXPECT_EQ(leaderAgent->GetAgent()->flags & NavigationAgent::kSettingsDirty, 0u) << "nothing changed: no new mark";

    binding->SetWantedState(0);
    EXPECT_EQ(leaderAgent->GetSlotByte(0), 1);
    EXPECT_EQ(ownAgent->GetSlotByte(3), 1);
    binding->Unbind();
    binding->Release();
}

class ModelVariantTest : public SceneControllerTest {
protected:
    // A placed object at layout id 61 whose entity has a model set with variants of the values
    // 1, 2 and 3, showing `showing`.
    ModelSetComponent* PlaceModelSet(int32_t showing, uint32_t kind = 0)
    {
        declaring.declare = {g_componentTypeIndex<ModelSetComponent>};
        Entity* entity = manager->CreateEntityNow(FreeRequest());
        EXPECT_NE(entity, nullptr);
        if (entity == nullptr) {
            return nullptr;
        }
        object = entity;
        g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 61, entity->GetId());
        ModelSetComponent* modelSet = entity->Get<ModelSetComponent>();
        EXPECT_NE(modelSet, nullptr);
        if (modelSet != nullptr) {
            modelSet->variantValues = {1, 2, 3};
            modelSet->currentIndex = modelSet->FindVariantIndex(showing);
            modelSet->kind = kind;
        }
        return modelSet;
    }
    ModelVariantController* Controller(SceneControllerBinding* binding)
    {
        return static_cast<ModelVariantController*>(binding->GetController());
    }
    Entity* object = nullptr;
};

TEST_F(ModelVariantTest, AModelSetAlreadyShowingTheWantedValueCompletesWithoutAChange)
{
    ModelSetComponent* modelSet = PlaceModelSet(1);
    ASSERT_NE(modelSet, nullptr);
    SceneControllerBinding* binding = Bound(Request(3, 61));
    binding->SetWantedState(3);  // machine state 4: value B, which is 1 by default
    EXPECT_EQ(Controller(binding)->GetMachineState(), 4);
    EXPECT_TRUE(binding->GetController()->CompleteIfState(3));
    EXPECT_EQ(modelSet->pendingChanges, 0u);
    EXPECT_EQ(modelSet->GetListenerCount(), 0u);
    binding->Unbind();
    binding->Release();
}

TEST_F(ModelVariantTest, AChangeCompletesWhenTheModelSetReportsTheWantedValue)
{
    ModelSetComponent* modelSet = PlaceModelSet(2);
    ASSERT_NE(modelSet, nullptr);
    SceneControllerBinding* binding = Bound(Request(3, 61));
    binding->SetWantedState(1);  // a normal model set: state 4 (value B = 1)
    ModelVariantController* controller = Controller(binding);
    EXPECT_EQ(controller->GetModelMode(), ModelVariantController::kNormal);
    EXPECT_EQ(controller->GetMachineState(), 4);
    EXPECT_FALSE(controller->CompleteIfState(1));
    EXPECT_EQ(modelSet->pendingChanges, 1u);
    EXPECT_EQ(modelSet->pendingIndex, 0);
    EXPECT_FLOAT_EQ(modelSet->lastBlend, 1.0f);
    modelSet->CompleteChange();
    EXPECT_TRUE(controller->CompleteIfState(1));

    binding->SetWantedState(5);  // state 6: value B again, already shown
    EXPECT_EQ(controller->GetMachineState(), 6);
    EXPECT_TRUE(controller->IsComplete());
    binding->SetWantedState(6);  // state 5: value A = 2
    EXPECT_EQ(controller->GetMachineState(), 5);
    EXPECT_FALSE(controller->IsComplete());
    controller->Finish();
    EXPECT_EQ(modelSet->GetCurrentValue(), 1) << "a change is pending: nothing is applied at once";
    binding->SetWantedState(0);
    EXPECT_EQ(modelSet->GetListenerCount(), 0u) << "leaving the state stops listening";
    binding->Unbind();
    binding->Release();
}

TEST_F(ModelVariantTest, TheRequestersKeyChoosesTheValuesAndASpecialModelSetSelectsOnItsOwn)
{
    ModelSetComponent* modelSet = PlaceModelSet(2, ModelSetComponent::kSpecialKind);
    ASSERT_NE(modelSet, nullptr);
    SceneControllerBinding* binding = Bound(Request(3, 61));
    binding->SetKey(SceneControllerKey{{0, 2, 3, 3}});
    binding->SetWantedState(2);  // special: state 3, value A (1 for a special model set)
    ModelVariantController* controller = Controller(binding);
    EXPECT_EQ(controller->GetModelMode(), ModelVariantController::kSpecial);
    EXPECT_EQ(controller->GetMachineState(), 3);
    EXPECT_EQ(controller->GetWantedValue(), 1);
    EXPECT_TRUE(controller->Evaluate()) << "a special model set always evaluates true";
    controller->AllowComplete();
    EXPECT_FALSE(controller->IsComplete()) << "completion is allowed only after state 4";

    controller->SetOption(false);
    EXPECT_TRUE(object->IsStateBitSet(0));
    controller->SetOption(true);
    EXPECT_FALSE(object->IsStateBitSet(0));

    SceneControllerBinding* other = Bound(Request(3, 62));
    other->SetKey(SceneControllerKey{{0, 2, 3, 1}});
    other->SetWantedState(3);  // no model set: state 4 with value B = 1 from the key
    EXPECT_EQ(Controller(other)->GetModelMode(), ModelVariantController::kMissing);
    EXPECT_EQ(Controller(other)->GetWantedValue(), 1);
    EXPECT_TRUE(Controller(other)->IsComplete()) << "nothing to change without a model set";
    for (SceneControllerBinding* b : {binding, other}) {
        b->Unbind();
        b->Release();
    }
}

TEST_F(ModelVariantTest, AMissingModelSetIsLookedForOnEveryUpdate)
{
    SceneControllerBinding* binding = Bound(Request(3, 61));
    binding->SetWantedState(1);  // missing: state 2 (value 3)
    ModelVariantController* controller = Controller(binding);
    EXPECT_EQ(controller->GetMachineState(), 2);
    ModelSetComponent* modelSet = PlaceModelSet(1);
    ASSERT_NE(modelSet, nullptr);
    DeltaTimer timer;
    controller->Update(timer);
    EXPECT_EQ(controller->GetModelMode(), ModelVariantController::kNormal);
    EXPECT_EQ(controller->GetMachineState(), 4) << "found, but not special";
    controller->AllowComplete();
    EXPECT_TRUE(controller->IsComplete());
    binding->Unbind();
    binding->Release();
}

TEST_F(SceneControllerTest, RegistrationOnlyWhileAllowedAndTheCountedHoldFollowsItsRequests)
{
    list->OnStageStop();
    auto* binding = new SceneControllerBinding();
    EXPECT_FALSE(list->Register(binding, Request(1, 50)));
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_EQ(binding->GetController(), nullptr);
    binding->Release();

    list->OnStageStart();
    list->AddHoldRequest(true);
    list->AddHoldRequest(true);
    list->AddHoldRequest(false);
    EXPECT_TRUE(list->HasCountedHold());
    EXPECT_TRUE(g_featureRestrictions->IsRestrictionSet(18));
    list->AddHoldRequest(false);
    EXPECT_FALSE(list->HasCountedHold());
    EXPECT_FALSE(g_featureRestrictions->IsRestrictionSet(18));
    EXPECT_EQ(list->GetCount(), 0u);
}

TEST_F(SceneControllerTest, ARequestListDropsThe65thRequestAndKeepsTheOthersWorking)
{
    SceneControllerRequestList requests;
    EXPECT_TRUE(requests.AreAllCompleteIn(2)) << "an empty list counts as complete";
    for (uint32_t id = 1; id <= 65; ++id) {
        requests.Add(Request(5, id));
    }
    EXPECT_EQ(requests.GetCount(), 64u);
    EXPECT_EQ(list->GetCount(), 64u);
    requests.SetWantedStateAll(2);
    EXPECT_TRUE(requests.AreAllCompleteIn(2));
    EXPECT_FALSE(requests.AreAllCompleteIn(3));
    EXPECT_TRUE(g_featureRestrictions->IsRestrictionSet(18));
    requests.ReleaseAll();
    EXPECT_EQ(requests.GetCount(), 0u);
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_FALSE(g_featureRestrictions->IsRestrictionSet(18));
}

// Records the states a controller sees and whether it was still held at the time.
class StateLog final : public SceneController {
public:
    explicit StateLog(std::vector<std::pair<int32_t, int32_t>>* log) :
        SceneController(SceneControllerRequest{}), m_log(log)
    {
    }
    void SetState(int32_t state) override
    {
        m_state = state;
        m_log->push_back({state, GetHoldCount()});
    }

private:
    std::vector<std::pair<int32_t, int32_t>>* m_log;
};

TEST_F(SceneControllerTest, ReleaseAllLowersTheWantedStatesBeforeTheLastHoldGoes)
{
    SceneControllerRequestList requests;
    requests.Add(Request(6, 3, 1));
    requests.Add(Request(1, 4));
    requests.SetWantedStateAll(3);
    ASSERT_EQ(marks.seen.size(), 1u);
    requests.ReleaseAll();
    ASSERT_EQ(marks.seen.size(), 2u);
    EXPECT_EQ(marks.seen[1].CodeOf(0), 1u) << "the script hears the mark go";
    EXPECT_EQ(g_placedObjectRegistry->GetHoldCount(4), 0);

    // The order seen by one controller: state 0 while still held, then the hold goes.
    std::vector<std::pair<int32_t, int32_t>> log;
    auto* controller = new StateLog(&log);
    controller->SetActiveMark(true);
    auto* binding = new SceneControllerBinding();
    binding->Bind(controller, nullptr);
    binding->SetWantedState(2);
    binding->Unbind();
    EXPECT_EQ(log, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {0, 1}}));
    EXPECT_EQ(controller->GetHoldCount(), 0);
    binding->Release();
    controller->Release();
}

TEST_F(SceneControllerTest, PlacedObjectNoticesAddTheControllersOfKnownKinds)
{
    struct Case {
        const char* name;
        uint32_t type;
        PlacementRecord record;
        int32_t kind;
        uint32_t id;
    };
    const Case cases[] = {
        {"kept object", 0, PlacementRecord(2013, 11, 0), 1, 11},
        {"kept object, spawned", 2, PlacementRecord(2028, 12, 0), 1, 12},
        {"removal notice", 1, PlacementRecord(2013, 13, 0), 0, 0},
        {"gate", 0, PlacementRecord(3003, 14, 20), 2, 14},
        {"variant of the linked object", 0, PlacementRecord(3003, 15, 21, 99), 3, 99},
        {"other sub-kind", 0, PlacementRecord(3003, 16, 22), 0, 0},
        {"flagged object", 0, PlacementRecord(2012, 17, 5), 8, 17},
        {"flag record of another sub-kind", 0, PlacementRecord(2012, 18, 4), 0, 0},
        {"variant object", 0, PlacementRecord(1015, 19, 0), 3, 19},
        {"variant object with an option", 0, PlacementRecord(1015, 20, 1), 0, 0},
        {"unknown kind", 0, PlacementRecord(4000, 21, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SceneControllerRequestList requests;
        PlacedObjectPart part;
        part.placementRecord = c.record.bytes;
        requests.OnPlacedObjectNotice(c.type, PlacedObjectNotice{&part});
        if (c.kind == 0) {
            EXPECT_EQ(requests.GetCount(), 0u) << c.name;
            continue;
        }
        ASSERT_EQ(requests.GetCount(), 1u) << c.name;
        EXPECT_EQ(requests.GetRequest(0).kind, c.kind) << c.name;
        EXPECT_EQ(requests.GetRequest(0).key, SceneControllerKey::FromLayoutId(c.id)) << c.name;
        requests.ReleaseAll();
    }
}

TEST_F(SceneControllerTest, PendingMarksAreRequestedOncePerGroupValue)
{
    const PlacementRecord records[] = {PlacementRecord(2013, 31, 4), PlacementRecord(2028, 32, 8),
                                       PlacementRecord(2013, 33, 4), PlacementRecord(2013, 34, 5)};
    const uint32_t groups[] = {6, 6, 7, 8};
    for (uint32_t i = 0; i < 4; ++i) {
        PlacedObjectPart part;
        part.placementRecord = records[i].bytes;
        part.groupValue = groups[i];
        g_placedObjectRegistry->SetMainPart(31 + i, part);
    }
    SceneControllerRequestList requests;
    for (uint32_t id = 31; id <= 34; ++id) {
        requests.Add(Request(1, id));
    }
    const SceneControllerKey keyA{{5, 6, 0, 0}};
    const SceneControllerKey keyB{{5, 9, 0, 0}};
    requests.AddPendingKey(keyA);
    requests.AddPendingKey(keyB);
    requests.SetPartyMarkPending(true);
    requests.FlushPendingMarks();
    EXPECT_EQ(requests.GetPendingKeyCount(), 0u);
    struct Expected {
        SceneControllerKey key;
        uint32_t value;
        int32_t kind;
    };
    const Expected expected[] = {{keyA, 6, 6}, {keyB, 6, 6}, {keyB, 6, 7}, {keyA, 7, 6}, {keyB, 7, 6}, {keyB, 7, 7}};
    ASSERT_EQ(requests.GetCount(), 4u + 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        const SceneControllerRequest& request = requests.GetRequest(4 + i);
        EXPECT_EQ(request.key, expected[i].key) << i;
        EXPECT_EQ(request.value, expected[i].value) << i;
        EXPECT_EQ(request.kind, expected[i].kind) << i;
    }
    EXPECT_TRUE(requests.SetBindingKey(1, 33, keyA));
    EXPECT_EQ(requests.GetBinding(2)->GetKey(), keyA);
    EXPECT_FALSE(requests.SetBindingKey(2, 33, keyA));
    requests.ReleaseAll();
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/AiCombatComponent.h"
#include "ai/AiCombatComponentManager.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/StandInComponents.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "nav/NavigationSystem.h"
#include "story/EventBus.h"

namespace {

using namespace entity_test;

constexpr uint32_t kAiRow = 51;       // AI value set, hostile side
constexpr uint32_t kNoAiRow = 52;     // AI value set, side 3
constexpr uint32_t kPlainRow = 53;    // no AI value

// Records every event the bus carries, as "<id> <param 4> <kind 6> <kind 7>".
class RecordingEvents final : public GameEventListener {
public:
    void OnGameEvent(const GameEvent& event) override
    {
        events.push_back(std::to_string(event.GetEventId()) + " " + std::to_string(event.GetParam4()) + " " +
                         std::to_string(event.Find(6)) + " " + std::to_string(event.Find(7)));
    }
    std::vector<std::string> events;
};

class AiCombat : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterAiComponentClasses();
        g_eventBus = CreateWorldObject<EventBus>();
        g_navigationSystem = &navigation;
        EntityFixture::SetUp();
        TableWriter characters(1);
        auto record = [](uint32_t side, uint32_t aiValue) {
            std::vector<uint8_t> bytes(200, 0);
            std::memcpy(&bytes[8], &side, 4);
            std::memcpy(&bytes[52], &aiValue, 4);
            return bytes;
        };
        characters.AddRow({kAiRow}, record(2, 1));
        characters.AddRow({kNoAiRow}, record(3, 1));
        characters.AddRow({kPlainRow}, record(2, 0));
        Fill(26, characters);
        declaring.declare = {g_componentTypeIndex<NavigationAgentComponent>};
        g_eventBus->AddListener(&recorder);
    }
    void TearDown() override
    {
        g_eventBus->RemoveListener(&recorder);
        EntityFixture::TearDown();
        DestroyWorldObject(g_eventBus);
        g_eventBus = nullptr;
        g_navigationSystem = nullptr;
        BindComponentClass(32, nullptr);
    }
    Entity* Build(uint32_t originId)
    {
        EntityCreateInfo request;
        request.originId = originId;
        request.layoutId = 0x44;
        request.placedObjectHandle = 0x55;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{originId, 0, 0});
        return manager->CreateEntityNow(request);
    }
    AiCombatComponentManager& Ais()
    {
        return *static_cast<AiCombatComponentManager*>(manager->GetComponentManager(g_componentTypeIndex<AiCombatComponent>));
    }

    RecordingEvents recorder;
    NavigationSystem navigation;
};

TEST_F(AiCombat, TheBoundManagerMakesComponentsWithTheirOwnRecord)
{
    Component* component = Ais().CreateComponent(0x01000100);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetRuntimeType(), &AiCombatComponent::s_runtimeType);
    EXPECT_EQ(AiCombatComponent::s_runtimeType.base, &TypedObject::s_runtimeType);
    EXPECT_NE(&AiCombatComponent::s_runtimeType, &ActionSourceComponent::s_runtimeType);
    EXPECT_EQ(Ais().GetTypeInfo().capacity, 128u);
}

TEST_F(AiCombat, AiCharactersAndObjectsGetTheirTypes)
{
    const struct {
        uint32_t originId;
        bool ai;
        bool combat;
        const char* why;
    } cases[] = {
        {(1u << 24) | kAiRow, true, true, "an AI value and a hostile side"},
        {(1u << 24) | kNoAiRow, false, false, "side 3 never gets an AI"},
        {(1u << 24) | kPlainRow, false, false, "no AI value"},
        {(2u << 24) | kModelRow, true, false, "an object row"},
    };
    for (const auto& c : cases) {
        Entity* entity = Build(c.originId);
        ASSERT_NE(entity, nullptr) << c.why;
        EXPECT_EQ(entity->Get<AiCombatComponent>() != nullptr, c.ai) << c.why;
        EXPECT_EQ(entity->Get<ActionSourceComponent>() != nullptr, c.ai) << c.why;
        EXPECT_EQ(entity->Get<ActionRequestComponent>() != nullptr, c.ai) << c.why;
        EXPECT_EQ(entity->GetComponent(g_componentTypeIndex<CharacterCombatComponent>) != nullptr, c.combat) << c.why;
        EXPECT_EQ(entity->GetComponent(g_componentTypeIndex<AiGroupComponent>) != nullptr, c.combat) << c.why;
        if (c.ai) {
            EXPECT_EQ(entity->Get<AiCombatComponent>()->activations, 1u) << "the activation step ran";
        }
    }
}

TEST_F(AiCombat, AlertsAndDefeatsReachTheComponents)
{
    Entity* first = Build((1u << 24) | kAiRow);
    Entity* second = Build((1u << 24) | kAiRow);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->Get<AiCombatComponent>()->flags = AiCombatComponent::kFlag40;
    GameEvent alert;
    alert.Add(GameEvent::kKindEventId, AiCombatComponentManager::kAlertEvent);
    g_eventBus->Broadcast(alert);
    for (Entity* entity : {first, second}) {
        EXPECT_EQ(entity->Get<AiCombatComponent>()->flags, AiCombatComponent::kFlagAlerted);
    }
    for (uint32_t id : {AiCombatComponentManager::kDefeatedEvent, AiCombatComponentManager::kDefeatedQuietlyEvent}) {
        Entity* defeated = id == AiCombatComponentManager::kDefeatedEvent ? first : second;
        GameEvent event;
        event.Add(GameEvent::kKindEventId, id);
        event.AddEntityArguments(defeated->GetId(), 0, 0);
        g_eventBus->Broadcast(event);
        auto* agent = defeated->Get<NavigationAgentComponent>();
        ASSERT_NE(agent, nullptr);
        ASSERT_NE(agent->GetAgent(), nullptr) << "made when the entity was activated";
        EXPECT_EQ(agent->GetAgent()->stateBits, NavigationAgent::kAllBits & ~(1u << 4)) << id;
        EXPECT_NE(agent->GetAgent()->flags & NavigationAgent::kStateBitsChanged, 0u) << id;
    }
}

TEST_F(AiCombat, TheFrameUpdateRunsItsStepsAndBroadcastsTheQueuedEvents)
{
    Entity* slow = Build((1u << 24) | kAiRow);
    Entity* plain = Build((1u << 24) | kAiRow);
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(plain, nullptr);
    slow->SetTimeScale(0, 0.5f);
    auto* slowAi = slow->Get<AiCombatComponent>();
    auto* plainAi = plain->Get<AiCombatComponent>();
    slowAi->flags = AiCombatComponent::kFlagSerialUpdates;
    ASSERT_TRUE(slowAi->QueueEvent(900));
    ASSERT_TRUE(slowAi->QueueEvent(901));
    ASSERT_TRUE(plainAi->QueueEvent(902));
    recorder.events.clear();

    DeltaTimer timer;
    timer.delta = 30000;  // 0.1 s
    Ais().FrameUpdate(timer);
    EXPECT_NEAR(slowAi->preUpdateSeconds, 0.05, 1e-9);
    EXPECT_NEAR(slowAi->mainUpdateSeconds, 0.05, 1e-9) << "the parallel step also sees the entity's scale";
    EXPECT_NEAR(slowAi->serialUpdateSeconds, 0.05, 1e-9);
    EXPECT_NEAR(plainAi->mainUpdateSeconds, 0.1, 1e-9);
    EXPECT_EQ(plainAi->serialUpdateSeconds, 0.0) << "no serial updates without flag 0x400000";
    const std::string slowArgs = " " + std::to_string(slow->GetId()) + " 68 85";
    const std::string plainArgs = " " + std::to_string(plain->GetId()) + " 68 85";
    const std::vector<std::string> expected{"900" + slowArgs, "901" + slowArgs, "902" + plainArgs};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(slowAi->GetQueuedEventCount(), 0u);
    for (uint32_t i = 0; i < AiCombatComponent::kMaxQueuedEvents; ++i) {
        EXPECT_TRUE(plainAi->QueueEvent(i));
    }
    EXPECT_FALSE(plainAi->QueueEvent(99)) << "the queue holds eight";
}

}  // namespace

#include <gtest/gtest.h>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/character/CharacterModelManagers.h"
#include "entity/character/CharacterPackComponent.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/character/BodyLayerSwitchComponent.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "entity/core/AccessPointComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/EntityResults.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "game/services/TargetPoint.h"

namespace {

using namespace character_model_test;

// Counts the defeat notifications a listener hears.
class DefeatListener final : public CharacterCombatListener {
public:
    void OnDefeated() override { ++loud; }
    void OnDefeatedQuietly() override { ++quiet; }
    int loud = 0;
    int quiet = 0;
};

using CharacterCombat = CharacterModelFixture;

TEST_F(CharacterCombat, RowsGiveEntitiesTheirComponentsThroughTheManagers)
{
    Entity* character = Build(CharacterRequest(kHostileRow));
    Entity* object = Build(ObjectRequest());
    ASSERT_NE(character, nullptr);
    ASSERT_NE(object, nullptr);
    const struct {
        Entity* entity;
        ComponentTypeIndex type;
        bool present;
        const char* why;
    } cases[] = {
        {character, g_componentTypeIndex<CharacterCombatComponent>, true, "combat from the character row"},
        {character, g_componentTypeIndex<CharacterStatusComponent>, true, "status from the character row"},
        {character, g_componentTypeIndex<CharacterPackComponent>, true, "the row names character 500"},
        {character, g_componentTypeIndex<AnimationComponent>, true, "required by the combat manager"},
        {character, g_componentTypeIndex<AttachedObjectComponent>, true, "required by the combat manager"},
        {character, g_componentTypeIndex<EffectComponent>, true, "required by the combat manager"},
        {character, g_componentTypeIndex<BodyLayerSwitchComponent>, false, "no object row"},
        {character, g_componentTypeIndex<AttachedRenderModelComponent>, false, "row byte 192 clear"},
        {object, g_componentTypeIndex<BodyLayerSwitchComponent>, true, "the object body"},
        {object, g_componentTypeIndex<CharacterPackComponent>, true, "the object row names character 600"},
        {object, g_componentTypeIndex<CharacterCombatComponent>, false, "no character row"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entity->GetComponent(c.type) != nullptr, c.present) << c.why;
    }
}

TEST_F(CharacterCombat, ThePoolCreatesOncePerEntityKeepsPositionsAndRefusesThe161st)
{
    ComponentManager* combats = manager->GetComponentManager(g_componentTypeIndex<CharacterCombatComponent>);
    auto* pooled = static_cast<CharacterCombatComponentManager*>(combats);
    Component* first = combats->CreateComponent(0x01000100);
    EXPECT_EQ(combats->CreateComponent(0x01000100), first) << "the second creation answers the first";
    Component* middle = combats->CreateComponent(0x01000101);
    Component* last = combats->CreateComponent(0x01000102);
    ASSERT_TRUE(combats->DestroyComponent(0x01000101));
    EXPECT_EQ(last->GetListIndex(), 1) << "the last one moved into the freed place";
    EXPECT_EQ(middle == last, false);
    EXPECT_EQ(pooled->GetLive(1), last);
    EXPECT_FALSE(combats->DestroyComponent(0x01000101)) << "an id without a component";

    const uint32_t before = CountReports(kResultPoolExhausted, kLevelError);
    for (uint32_t i = pooled->GetComponentCount(); i < 160; ++i) {
        ASSERT_NE(combats->CreateComponent(0x01001000 + i), nullptr) << i;
    }
    EXPECT_EQ(combats->CreateComponent(0x01002000), nullptr);
    EXPECT_EQ(CountReports(kResultPoolExhausted, kLevelError), before + 1);
}

TEST_F(CharacterCombat, SetUpFromTheCharacterRow)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    ASSERT_NE(combat, nullptr);
    EXPECT_EQ(combat->team, 2u);
    EXPECT_EQ(combat->definitionId, kHostileRow);
    EXPECT_FLOAT_EQ(combat->engageRadius, 10.0f);
    EXPECT_FLOAT_EQ(combat->engageViewAngle, 90.0f);
    EXPECT_FLOAT_EQ(combat->secondEngageRadius, 20.0f);
    EXPECT_FALSE(combat->HasFlag(CharacterCombatComponent::kFlagProxy));
    ASSERT_NE(combat->battleParameters, nullptr);
    EXPECT_EQ(combat->battleParameters->GetDefinitionId(), kHostileRow);
    EXPECT_EQ(side.published, combat->battleParameters) << "the character keeps a pointer";
    EXPECT_EQ(combat->GetReadinessBits(), CharacterCombatComponent::kAllReady);
    EXPECT_EQ(entity->Get<AccessPointComponent>()->enabled, 1);
    ASSERT_NE(combat->GetOwnFixedPoint(), nullptr);
    EXPECT_EQ(combat->GetOwnFixedPoint()->GetKind(), TargetPoint::kFixed);
    EXPECT_FLOAT_EQ(combat->GetOwnFixedPoint()->GetRadius(), 0.1f);

    Entity* notReady = Build(CharacterRequest(kNotReadyRow));
    ASSERT_NE(notReady, nullptr);
    EXPECT_EQ(notReady->Get<CharacterCombatComponent>()->GetReadinessBits(), CharacterCombatComponent::kAllReady & ~(1u << 6));
    EXPECT_EQ(notReady->Get<AccessPointComponent>()->enabled, 0) << "row byte 156 clear keeps bit 6 off";

    Entity* dependent = Build(CharacterRequest(kDependentRow));
    ASSERT_NE(dependent, nullptr);
    EXPECT_TRUE(dependent->Get<CharacterCombatComponent>()->HasFlag(CharacterCombatComponent::kFlagProxy));
}

TEST_F(CharacterCombat, ASecondSetupReplacesTheBattleParametersAndTheFixedPointWithoutLeaking)
{
    const EntityCreateInfo request = CharacterRequest(kHostileRow);
    Entity* entity = Build(request);
    ASSERT_NE(entity, nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    ASSERT_NE(combat->battleParameters, nullptr);
    combat->battleParameters->SetDefeated();
    ASSERT_TRUE(combat->IsDefeated());
    const uint32_t pointsBefore = g_targetPointManager->GetActiveCount();
    for (int round = 0; round < 3; ++round) {
        combat->Setup(FindTableRow(26, kHostileRow), false, request);
        EXPECT_EQ(g_targetPointManager->GetActiveCount(), pointsBefore) << "the old fixed point is let go";
    }
    ASSERT_NE(combat->GetOwnFixedPoint(), nullptr);
    EXPECT_EQ(combat->GetOwnFixedPoint()->GetKind(), TargetPoint::kFixed);
    ASSERT_NE(combat->battleParameters, nullptr);
    EXPECT_FALSE(combat->IsDefeated()) << "rebuilt battle parameters";
    EXPECT_EQ(combat->battleParameters->GetDefinitionId(), kHostileRow);
    EXPECT_EQ(side.published, combat->battleParameters);
}

TEST_F(CharacterCombat, EntryActionsComeFromTheSelectors)
{
    const struct {
        int32_t selector;
        uint32_t requestAction;
        EntryAction expected;
        const char* why;
    } cases[] = {
        {0, 55, {55, 0, 1}, "selector 0: the creation record's action"},
        {0, 0, {0, 1, 1}, "selector 0 without an action: empty"},
        {1, 55, {kRowAction, 0, 1}, "selector 1: the row's action at byte 208"},
        {2, 55, {0, 1, 1}, "selector 2: none, both bytes set"},
        {3, 55, {0, 0, 0}, "another selector leaves the record clear"},
    };
    for (const auto& c : cases) {
        EntityCreateInfo request = CharacterRequest(kHostileRow);
        request.managerValues[0] = c.selector;
        request.managerWords[0] = c.requestAction;
        request.managerValues[1] = 1;
        request.managerWord = CharacterCombatComponent::kCreateEngageImmediately;
        Entity* entity = Build(request);
        ASSERT_NE(entity, nullptr);
        const auto* combat = entity->Get<CharacterCombatComponent>();
        const EntryAction& normal = combat->GetEntryAction(CharacterCombatComponent::kEntryNormal);
        EXPECT_EQ(normal.actionRow, c.expected.actionRow) << c.why;
        EXPECT_EQ(normal.empty, c.expected.empty) << c.why;
        EXPECT_EQ(normal.set, c.expected.set) << c.why;
        EXPECT_EQ(combat->GetEntryAction(CharacterCombatComponent::kEntryAlternate).actionRow, kRowAction);
        EXPECT_EQ(combat->engageImmediately, 1);
    }
}

TEST_F(CharacterCombat, ReadinessTogglesTheAccessPointOnlyOnChange)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    auto* access = entity->Get<AccessPointComponent>();
    EXPECT_FALSE(combat->SetReadinessBit(3, false));
    EXPECT_EQ(access->enabled, 0);
    EXPECT_FALSE(combat->HasFlag(CharacterCombatComponent::kFlagAllReady));
    // Marked: a step that changes nothing about "all nine set" leaves the access point alone.
    access->enabled = 42;
    EXPECT_FALSE(combat->SetReadinessBit(3, false));
    EXPECT_FALSE(combat->SetReadinessBit(5, false));
    EXPECT_FALSE(combat->SetReadinessBit(5, true));
    EXPECT_EQ(access->enabled, 42);
    EXPECT_TRUE(combat->SetReadinessBit(3, true));
    EXPECT_EQ(access->enabled, 1);
    EXPECT_TRUE(combat->HasFlag(CharacterCombatComponent::kFlagAllReady));
    access->enabled = 42;
    EXPECT_TRUE(combat->SetReadinessBit(3, true));
    EXPECT_EQ(access->enabled, 42);
}

TEST(CharacterCombatDeathTest, AReadinessBitAbove8EndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CharacterCombatComponent combat;
    EXPECT_TRUE(combat.SetReadinessBit(8, true) == false);
    EXPECT_DEATH(combat.SetReadinessBit(9, true), "invalid bitset position");
}

TEST_F(CharacterCombat, StateBitsHideTheComponentAndSwitchItsTargetPointsAndHitVolumes)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    TargetPoint* point = g_targetPointManager->Create();
    ASSERT_TRUE(combat->AddTargetPoint(point));
    point->Release();
    for (uint32_t bit : {0u, 9u}) {
        entity->SetStateFlag(bit, false);
        EXPECT_TRUE(combat->HasFlag(CharacterCombatComponent::kFlagHidden)) << bit;
        EXPECT_EQ(combat->GetReadinessBits() & 2u, 0u) << bit;
        EXPECT_EQ(point->GetBlockingFlags() & (1u << 4), 1u << 4) << "flag 4 set while hidden, bit " << bit;
        entity->SetStateFlag(bit, true);
        EXPECT_FALSE(combat->HasFlag(CharacterCombatComponent::kFlagHidden)) << bit;
        EXPECT_EQ(point->GetBlockingFlags() & (1u << 4), 0u) << bit;
        EXPECT_EQ(entity->Get<AccessPointComponent>()->enabled, 1) << bit;
    }
    entity->SetStateFlag(1, false);
    EXPECT_FALSE(combat->HasFlag(CharacterCombatComponent::kFlagStateBit1Clear));
    EXPECT_EQ(point->GetBlockingFlags() & (1u << 6), 1u << 6);
    EXPECT_EQ(side.hitVolumeCalls, std::vector<std::string>{"6 off"});
    // A change that skips the target points and hit volumes only moves the flag.
    combat->OnEntityStateBit(EntityStateChange{1, 1, 0, 0, 1, 1});
    EXPECT_TRUE(combat->HasFlag(CharacterCombatComponent::kFlagStateBit1Clear));
    EXPECT_EQ(point->GetBlockingFlags() & (1u << 6), 1u << 6);
    EXPECT_EQ(side.hitVolumeCalls.size(), 1u);
}

TEST_F(CharacterCombat, AProxyAnswersFromItsOwnerWhileTheOwnerLives)
{
    Entity* owner = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(owner, nullptr);
    EntityCreateInfo request = CharacterRequest(kDependentRow);
    request.ownerId = owner->GetId();
    Entity* body = Build(request);
    ASSERT_NE(body, nullptr);
    auto* proxy = body->Get<CharacterCombatComponent>();
    TargetPoint* ownersTarget = g_targetPointManager->Create();
    owner->Get<CharacterCombatComponent>()->SetTarget(ownersTarget);
    ownersTarget->Release();
    EXPECT_EQ(proxy->GetTarget(), ownersTarget);
    manager->DestroyEntityNow(owner);
    EXPECT_EQ(proxy->GetTarget(), nullptr) << "the owner is gone: the proxy's own (empty) slot";
}

TEST_F(CharacterCombat, ACharacterSpawnedDefeatedIsDefeatedQuietlyOnActivation)
{
    EntityCreateInfo request = CharacterRequest(kHostileRow, false);
    request.creationFlags |= CharacterCombatComponent::kCreateSpawnedDefeated;
    Entity* entity = Build(request);
    ASSERT_NE(entity, nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    DefeatListener listener;
    ASSERT_TRUE(combat->AddListener(&listener));
    EXPECT_FALSE(combat->IsDefeated());
    ASSERT_TRUE(entity->Activate());
    EXPECT_TRUE(combat->IsDefeated());
    EXPECT_TRUE(combat->HasFlag(CharacterCombatComponent::kFlagDefeatHandled));
    EXPECT_EQ(listener.quiet, 1);
    EXPECT_EQ(listener.loud, 0);

    Entity* standing = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(standing, nullptr);
    EXPECT_FALSE(standing->Get<CharacterCombatComponent>()->IsDefeated());
}

TEST_F(CharacterCombat, Event2012RevivesTheNamedCharacter)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    combat->battleParameters->maxHp = 120;
    combat->Defeat(false);
    ASSERT_TRUE(combat->IsDefeated() == false) << "a loud defeat leaves the condition to the battle rules";
    combat->battleParameters->SetDefeated();
    combat->battleParameters->SetCondition(BattleParameters::kConditionDefeated, true, 2);
    GameEvent other;
    other.Add(GameEvent::kKindEventId, 2011);
    other.Add(5, entity->GetId());
    g_eventBus->Broadcast(other);
    EXPECT_EQ(side.revivals, 0) << "another event";
    GameEvent revive;
    revive.Add(GameEvent::kKindEventId, CharacterCombatComponentManager::kReviveEvent);
    revive.Add(5, entity->GetId());
    g_eventBus->Broadcast(revive);
    EXPECT_EQ(side.revivals, 1);
    EXPECT_EQ(entity->Get<CharacterStateComponent>()->GetStateSlot(), 1u);
    EXPECT_EQ(combat->battleParameters->hp, 120);
    EXPECT_TRUE(combat->IsDefeated()) << "reason bit 2 still holds condition 3";
    EXPECT_TRUE(combat->HasFlag(CharacterCombatComponent::kFlagDefeatHandled));
    combat->battleParameters->SetCondition(BattleParameters::kConditionDefeated, false, 2);
    g_eventBus->Broadcast(revive);
    EXPECT_FALSE(combat->IsDefeated());
    EXPECT_FALSE(combat->HasFlag(CharacterCombatComponent::kFlagDefeatHandled));
}

TEST_F(CharacterCombat, LeavingTheStageClearsEveryDamageReceiver)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    DamageReceiver& receiver = entity->Get<CharacterCombatComponent>()->GetDamageReceiver();
    EXPECT_EQ(receiver.GetEntity(), entity);
    EXPECT_EQ(receiver.GetRowId(), kHostileRow);
    for (StageListener* listener : g_mapManager->GetListeners()) {
        listener->OnStageNotification12();
    }
    EXPECT_EQ(receiver.GetEntity(), nullptr);
    EXPECT_EQ(receiver.GetRowId(), 0u);
}

}  // namespace

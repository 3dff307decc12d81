// The combat component's frame update and its manager's update pass, the status changes passed
// to the listeners, the collision part entries' hide reasons, and the combat follow system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/character/CharacterModelManagers.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/character/CollisionPartEntry.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/ActionSource.h"
#include "entity/core/ActionSourceComponent.h"
#include "entity/core/ModelComponent.h"
#include "gameplay/CombatFollowSystem.h"
#include "gameplay/PlayerController.h"
#include "physics/AttachedCollisionObject.h"
#include "platform/core/DeltaTimer.h"

namespace {

using namespace character_model_test;

// Records the order of the updates it hears and answers status changes as told.
class OrderListener final : public CharacterCombatListener {
public:
    OrderListener(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void Update(float seconds) override
    {
        m_log->push_back(m_name);
        lastSeconds = seconds;
    }
    bool OnStatusEffectApplied(uint32_t statusId, float, float) override
    {
        applied.push_back(statusId);
        return answer;
    }
    void OnStatusEffectRemoved(uint32_t statusId) override { removed.push_back(statusId); }

    float lastSeconds = 0.0f;
    bool answer = true;
    std::vector<uint32_t> applied;
    std::vector<uint32_t> removed;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class CombatUpdate : public CharacterModelFixture {
protected:
    CharacterCombatComponentManager* Combats()
    {
        return static_cast<CharacterCombatComponentManager*>(
            manager->GetComponentManager(g_componentTypeIndex<CharacterCombatComponent>));
    }
};

TEST_F(CombatUpdate, ThePlayersCharacterIsUpdatedFirstAndEachWithItsTimeScale)
{
    std::vector<std::string> log;
    Entity* first = Build(CharacterRequest(kHostileRow));
    Entity* second = Build(CharacterRequest(kNotReadyRow));
    Entity* player = Build(CharacterRequest(kMagicRow));
    ASSERT_TRUE(first && second && player);
    OrderListener a(&log, "first"), b(&log, "second"), p(&log, "player");
    first->Get<CharacterCombatComponent>()->AddListener(&a);
    second->Get<CharacterCombatComponent>()->AddListener(&b);
    player->Get<CharacterCombatComponent>()->AddListener(&p);
    player->SetTimeScale(0, 0.5f);

    PlayerController controller;
    controller.controlledEntityId = player->GetId();
    g_playerController = &controller;
    DeltaTimer timer;
    timer.delta = 30000;  // 0.1 s
    Combats()->UpdatePass(timer);
    g_playerController = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"player", "first", "second"}));
    EXPECT_FLOAT_EQ(a.lastSeconds, 0.1f);
    EXPECT_FLOAT_EQ(p.lastSeconds, 0.05f) << "the player's entity runs at half speed";

    // Without a controlled character the list order holds; an entity with state bit 0 set is
    // left out.
    log.clear();
    second->SetStateFlag(0, false);
    Combats()->UpdatePass(timer);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "player"}));
}

TEST_F(CombatUpdate, LatchesHoldOneFrameAndTheHitPauseEndsWhenNothingHoldsIt)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    using C = CharacterCombatComponent;
    combat->flags |= C::kFlagMark | C::kFlagActionEnd | C::kFlagHitPause;
    combat->GetBattleParameters()->pauseValue = 0.5f;
    combat->Update(0.1f);
    EXPECT_TRUE(combat->HasFlag(C::kFlagLatchedMark));
    EXPECT_TRUE(combat->HasFlag(C::kFlagLatchedActionEnd));
    EXPECT_FALSE(combat->HasFlag(C::kFlagLatchedFlaggedHit));
    EXPECT_FALSE(combat->HasFlag(C::kFlagMark | C::kFlagActionEnd)) << "the frame's marks clear";
    EXPECT_TRUE(combat->HasFlag(C::kFlagHitPause)) << "the pause value still holds it";
    combat->GetBattleParameters()->pauseValue = 0.0f;
    combat->Update(0.1f);
    EXPECT_FALSE(combat->HasFlag(C::kFlagLatchedMark | C::kFlagLatchedActionEnd)) << "a latch lasts one frame";
    EXPECT_FALSE(combat->HasFlag(C::kFlagHitPause));
}

TEST_F(CombatUpdate, StatusChangesGoToTheBlockAndThenToEveryListener)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    EXPECT_TRUE(combat->ApplyToAll(11, 2.0f, 0.0f, 0)) << "no listener: the block's answer";
    std::vector<std::string> log;
    OrderListener yes(&log, "yes"), no(&log, "no");
    no.answer = false;
    combat->AddListener(&yes);
    combat->AddListener(&no);
    EXPECT_FALSE(combat->ApplyToAll(26, 1.0f, 0.3f, 0)) << "the last listener's answer";
    EXPECT_EQ(yes.applied, std::vector<uint32_t>{26});
    ASSERT_NE(combat->GetStatusEffects().Find(26), nullptr);
    combat->Update(0.2f);
    EXPECT_NE(combat->GetStatusEffects().Find(26), nullptr);
    combat->Update(0.2f);
    EXPECT_EQ(combat->GetStatusEffects().Find(26), nullptr) << "a timed status runs out";
    EXPECT_NE(combat->GetStatusEffects().Find(11), nullptr) << "an untimed one stays";
    ASSERT_NE(combat->GetBattleParameters(), nullptr);
    EXPECT_TRUE(combat->GetBattleParameters()->HasStatusEffect(11)) << "the battle parameters read the same entries";
    EXPECT_FALSE(combat->GetBattleParameters()->HasStatusEffect(26));
    EXPECT_TRUE(combat->RemoveFromAll(11));
    EXPECT_FALSE(combat->GetBattleParameters()->HasStatusEffect(11));
    EXPECT_FALSE(combat->RemoveFromAll(11));
    EXPECT_EQ(no.removed, (std::vector<uint32_t>{11, 11}));
}

TEST_F(CombatUpdate, PartsAreHiddenByEachReasonUntilAllAreClearUnlessForced)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* combat = entity->Get<CharacterCombatComponent>();
    AttachedCollisionObject hurt, guard, stance, toggle, forced;
    InitPartEntry(*combat->primaryParts.Append(), &hurt, "hurt", 1.0f, 2.0f);
    InitPartEntry(*combat->secondaryParts.Append(), &guard, "guard", 0.0f, 0.0f);
    InitPartEntry(*combat->specialParts.Append(), &stance, "stance", 0.0f, 0.0f);
    CollisionPartEntry* toggleEntry = combat->specialParts.Append();
    InitPartEntry(*toggleEntry, &toggle, "toggle", 0.0f, 0.0f);
    toggleEntry->kind = CollisionPartEntry::kToggle;
    CollisionPartEntry* forcedEntry = combat->primaryParts.Append();
    InitPartEntry(*forcedEntry, &forced, "forced", 0.0f, 0.0f);
    forcedEntry->forced = 1;
    EXPECT_EQ(hurt.Owner().linkKind, CollisionPartEntry::kOwnerKind);
    EXPECT_EQ(hurt.Owner().linkTarget, &combat->primaryParts.entries[0]);

    entity->SetStateFlag(0, false);  // hidden: reason 3
    entity->SetStateFlag(1, false);  // reason 4
    for (AttachedCollisionObject* body : {&hurt, &guard, &stance}) {
        EXPECT_FALSE(body->IsLayerEnabled(0));
    }
    EXPECT_TRUE(toggle.IsLayerEnabled(0)) << "only stance parts of the special list";
    EXPECT_TRUE(forced.IsLayerEnabled(0)) << "a forced part stays enabled";
    EXPECT_NE(forced.GetActivationFlags() & CollisionBody::kAlwaysActive, 0u);
    entity->SetStateFlag(0, true);
    EXPECT_FALSE(hurt.IsLayerEnabled(0)) << "reason 4 still holds it";
    EXPECT_EQ(combat->primaryParts.entries[0].hideReasons, 1u << CollisionPartEntry::kReasonStateBit1);
    entity->SetStateFlag(1, true);
    EXPECT_TRUE(hurt.IsLayerEnabled(0));

    // Clearing forced with a reason set disables the part at the next change.
    SetHideReason(*forcedEntry, CollisionPartEntry::kReasonBodySwitch, true);
    EXPECT_TRUE(forced.IsLayerEnabled(0));
    forcedEntry->forced = 0;
    SetHideReason(*forcedEntry, CollisionPartEntry::kReasonNamedSwitch, false);
    EXPECT_FALSE(forced.IsLayerEnabled(0));
    EXPECT_EQ(forced.GetActivationFlags() & CollisionBody::kAlwaysActive, 0u);

    // A bit-1 change that skips the collision parts leaves them alone.
    combat->OnEntityStateBit(EntityStateChange{1, 0, 0, 1, 1, 1});
    EXPECT_TRUE(hurt.IsLayerEnabled(0));
    combat->primaryParts.count = 0;
    combat->secondaryParts.count = 0;
    combat->specialParts.count = 0;
}

TEST(CollisionPartDeathTest, AHideReasonAbove6EndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CollisionPartEntry entry;
    SetHideReason(entry, 6, true);
    EXPECT_EQ(entry.hideReasons, 1u << 6) << "an entry without an object keeps its bits";
    EXPECT_DEATH(SetHideReason(entry, 7, true), "invalid bitset position");
}

TEST_F(CombatUpdate, AFollowedLeaderIsForgottenOnlyByItsOwnShutdown)
{
    CombatFollowSystem follow;
    g_combatFollowSystem = &follow;
    follow.SetFollowState(5);
    Entity* leader = Build(CharacterRequest(kMagicTwinRow));
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(follow.GetFollowedId(), leader->GetId()) << "handler kind 2 takes the followed place";
    EXPECT_EQ(follow.GetFollowState(), 0u);
    Entity* other = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(follow.GetFollowedId(), leader->GetId()) << "other handler kinds leave it";
    manager->DestroyEntityNow(other);
    EXPECT_EQ(follow.GetFollowedId(), leader->GetId());
    manager->DestroyEntityNow(leader);
    EXPECT_EQ(follow.GetFollowedId(), 0u);
    g_combatFollowSystem = nullptr;
}

}  // namespace

namespace {

// Records what an action source is told.
class RecordingSource final : public ActionSource {
public:
    RecordingSource(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~RecordingSource() override { m_log->push_back(m_name + " destroyed"); }
    void OnAttached() override { m_log->push_back(m_name + " attached"); }
    void OnReplaced() override { m_log->push_back(m_name + " replaced"); }
    void OnDetached() override { m_log->push_back(m_name + " detached"); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

TEST_F(CombatUpdate, TheActionSourceIsTheRequestsSourceUntilShutdownTakesItBack)
{
    Entity* entity = Build(CharacterRequest(kHostileRow));
    ASSERT_NE(entity, nullptr);
    auto* requests = entity->Get<ActionRequestComponent>();
    ASSERT_NE(requests, nullptr);
    std::vector<std::string> log;
    ActionSourceComponent holder;
    holder.SetEntity(entity);
    auto* first = new RecordingSource(&log, "first");
    holder.SetSource(first);
    EXPECT_EQ(requests->GetCurrentSource(), first);
    EXPECT_EQ(requests->GetFallbackSource(), first);
    auto* second = new RecordingSource(&log, "second");
    holder.SetSource(second);
    EXPECT_EQ(log, (std::vector<std::string>{"first attached", "first replaced", "first destroyed", "second attached"}));
    EXPECT_EQ(requests->GetCurrentSource(), second);

    // Another source took the current place: shutdown clears the fallback and leaves the current.
    RecordingSource other(&log, "other");
    requests->SetCurrentSource(&other);
    log.clear();
    holder.Shutdown(entity);
    EXPECT_EQ(log, (std::vector<std::string>{"second detached", "second destroyed"}));
    EXPECT_EQ(requests->GetFallbackSource(), nullptr);
    EXPECT_EQ(requests->GetCurrentSource(), &other);

    // A source still current falls back (to nothing once the fallback is gone too).
    auto* third = new RecordingSource(&log, "third");
    holder.SetSource(third);
    holder.Shutdown(entity);
    EXPECT_EQ(requests->GetCurrentSource(), nullptr);
    EXPECT_EQ(holder.GetSource(), nullptr);
    log.clear();
}

}  // namespace

namespace {

TEST_F(CombatUpdate, OnlyDependentBodiesShowAndHideTheirModels)
{
    declaring.declare.push_back(3);  // the model component
    Entity* dependent = Build(CharacterRequest(kDependentRow));
    Entity* hostile = Build(CharacterRequest(kHostileRow));
    ASSERT_TRUE(dependent && hostile);
    auto* model = dependent->Get<ModelComponent>();
    ASSERT_NE(model, nullptr);
    auto* status = dependent->Get<CharacterStatusComponent>();
    status->SetDependentBodyShown(false);
    EXPECT_EQ(model->stateBits & ModelComponent::kStateShownInScene, 0u);
    EXPECT_FALSE(model->AreInstancesRegistered());
    status->SetDependentBodyShown(true);
    EXPECT_NE(model->stateBits & ModelComponent::kStateShownInScene, 0u);
    EXPECT_TRUE(model->AreInstancesRegistered());

    auto* other = hostile->Get<ModelComponent>();
    ASSERT_NE(other, nullptr);
    hostile->Get<CharacterStatusComponent>()->SetDependentBodyShown(false);
    EXPECT_TRUE(other->AreInstancesRegistered()) << "kind 2 is no dependent body";
}

}  // namespace

#include "entity/components/CharacterBodyComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/tables/DataTable.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "physics/CharacterProxy.h"
#include "platform/core/DeltaTimer.h"
#include "tools/content/TableWriter.h"

namespace {

using namespace entity_test;

// Character entities with the real body and character components.
class CharacterComponents : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        EntityFixture::SetUp();
    }
    void TearDown() override
    {
        if (proxy != nullptr) {
            proxy->Release();
        }
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }

    Entity* MakeCharacter(std::vector<ComponentTypeIndex> types = {10, 14})
    {
        declaring.declare = std::move(types);
        return manager->CreateEntityNow(KindSixRequest());
    }
    CharacterBodyComponent* MakeBody(bool withCollisionBody)
    {
        Entity* entity = MakeCharacter();
        if (entity == nullptr) {
            return nullptr;
        }
        auto* body = ComponentAs<CharacterBodyComponent>(entity->GetComponent(10));
        if (withCollisionBody) {
            proxy = new CharacterProxy();
            body->BindCollisionBody(proxy);
        }
        return body;
    }
    // A frame timer of `seconds` at time scale `scale`.
    static DeltaTimer Timer(double seconds, double scale = 1.0)
    {
        DeltaTimer timer;
        timer.delta = static_cast<int64_t>(seconds * 300000.0 + 0.5);
        timer.timeScale = scale;
        return timer;
    }

    CharacterProxy* proxy = nullptr;
};

TEST_F(CharacterComponents, ABodyStartsEmptyAndTakesTheEntitysPlace)
{
    CharacterBodyComponent fresh;
    EXPECT_EQ(fresh.GetListIndex(), -1);
    EXPECT_EQ(fresh.GetEntity(), nullptr);
    EXPECT_EQ(fresh.GetCollisionBody(), nullptr);
    EXPECT_EQ(fresh.targetPosition.sector, nullptr);
    EXPECT_EQ(fresh.collisionDisableCount, 0);
    EXPECT_EQ(fresh.flags, 0u);
    EXPECT_EQ(fresh.GetListenerCount(), 0u);

    CharacterBodyComponent* body = MakeBody(false);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetTypeIndex(), 10u);
    EXPECT_EQ(static_cast<Component*>(body), reinterpret_cast<Component*>(body)) << "the component base comes first";
    EXPECT_EQ(body->GetEntity()->GetCharacterComponent()->body, body) << "the character caches its body";
}

TEST_F(CharacterComponents, WithoutACollisionBodyTheVelocityMovesTheTarget)
{
    CharacterBodyComponent* body = MakeBody(false);
    ASSERT_NE(body, nullptr);
    body->SyncFromEntity(Timer(0.5));
    const float startX = body->targetPosition.local.x;
    body->velocity = {1, 0, 0};
    body->PrePhysicsUpdate(Timer(0.5), Timer(0.5));
    EXPECT_FLOAT_EQ(body->targetPosition.local.x, startX + 0.5f);
    body->velocity = {1.0e-4f, 0, 0};  // squared length below the float epsilon
    body->PrePhysicsUpdate(Timer(0.5), Timer(0.5));
    EXPECT_FLOAT_EQ(body->targetPosition.local.x, startX + 0.5f);
    body->PostPhysicsUpdate(Timer(0.5));
    WorldPosition now;
    body->GetEntity()->GetWorldPosition(&now);
    EXPECT_FLOAT_EQ(now.local.x, startX + 0.5f) << "the entity follows the target";
}

TEST_F(CharacterComponents, TheCollisionBodyGetsTheScaledVelocityAndTheCatchUp)
{
    CharacterBodyComponent* body = MakeBody(true);
    ASSERT_NE(body, nullptr);
    const double raw = 1.0 / 30.0;
    body->SyncFromEntity(Timer(raw, 0.5));
    body->velocity = {3, 0, 0};
    body->targetPosition.local = body->previousPosition.local + Vector3{0.1f, 0, 0};
    body->PrePhysicsUpdate(Timer(raw, 0.5), Timer(raw));
    EXPECT_NEAR(proxy->velocity.x, 3 * 0.5 + 0.1 * 30, 1e-3) << "velocity x 0.5 plus the catch-up";
    EXPECT_NEAR(body->appliedVelocity.x, proxy->velocity.x, 1e-6);
}

TEST_F(CharacterComponents, UpwardVelocityIsCutWhenAsked)
{
    CharacterBodyComponent* body = MakeBody(true);
    ASSERT_NE(body, nullptr);
    body->flags |= CharacterBodyComponent::kNoUpwardVelocity;
    struct Case {
        float vy;
        float expected;
    };
    for (const Case c : {Case{3, 0}, Case{-3, -3}}) {
        body->SyncFromEntity(Timer(0.1));
        body->velocity = {0, c.vy, 0};
        body->PrePhysicsUpdate(Timer(0.1), Timer(0.1));
        EXPECT_FLOAT_EQ(proxy->velocity.y, c.expected) << c.vy;
    }
}

TEST_F(CharacterComponents, CollisionComesBackAfterTheLastReleaseAndReplacesTheBody)
{
    CharacterBodyComponent* body = MakeBody(true);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->AdjustCollisionDisable(true));
    EXPECT_TRUE(body->AdjustCollisionDisable(true));
    EXPECT_TRUE(body->AdjustCollisionDisable(false)) << "one disable still open";
    EXPECT_FALSE(proxy->IsLayerEnabled(0));
    proxy->flags = 0;
    body->targetPosition.local = {7, 0, 0};
    EXPECT_FALSE(body->AdjustCollisionDisable(false));
    EXPECT_TRUE(proxy->IsLayerEnabled(0));
    EXPECT_FLOAT_EQ(proxy->position.local.x, 7);
    EXPECT_NE(proxy->flags & CharacterProxy::kTeleportPending, 0u);
    EXPECT_NE(body->flags & CharacterBodyComponent::kReplacePending, 0u);
    EXPECT_FALSE(body->AdjustCollisionDisable(false)) << "never below 0";
    EXPECT_EQ(body->collisionDisableCount, 0);

    // The next pre-physics step places the body without giving it velocity.
    proxy->velocity = {};
    body->velocity = {5, 0, 0};
    body->PrePhysicsUpdate(Timer(0.1), Timer(0.1));
    EXPECT_FLOAT_EQ(proxy->velocity.x, 0.0f);
}

TEST_F(CharacterComponents, HitVolumeCounterStopsAtZeroAndSwitchesTheCharactersVolumes)
{
    CharacterBodyComponent* body = MakeBody(false);
    ASSERT_NE(body, nullptr);
    CharacterComponent* character = body->GetEntity()->GetCharacterComponent();
    body->AdjustHitVolumeDisable(true);
    EXPECT_FALSE(character->AreHitVolumesOn());
    body->AdjustHitVolumeDisable(false);
    body->AdjustHitVolumeDisable(false);
    EXPECT_EQ(body->hitVolumeDisableCount, 0);
    EXPECT_TRUE(character->AreHitVolumesOn());
}

TEST_F(CharacterComponents, ATeleportPlacesTheBodyAtTheNextStepWhateverMovementWrote)
{
    CharacterBodyComponent* body = MakeBody(true);
    ASSERT_NE(body, nullptr);
    WorldPosition there;
    there.local = {4, 5, 6};
    body->Teleport(there, {0, 1, 0}, CharacterBodyListener::kByWorldTransform);
    body->targetPosition.local = {9, 9, 9};
    proxy->position = WorldPosition{};
    body->PrePhysicsUpdate(Timer(0.1), Timer(0.1));
    EXPECT_FLOAT_EQ(proxy->position.local.x, 4);
    EXPECT_FLOAT_EQ(proxy->position.local.z, 6);
    EXPECT_EQ(body->teleportPending, 0);
}

struct CountingBodyListener final : CharacterBodyListener {
    int teleports = 0;
    int moves = 0;
    uint32_t lastReason = 99;
    void OnTeleported(CharacterBodyComponent&, uint32_t reason) override
    {
        ++teleports;
        lastReason = reason;
    }
};

TEST_F(CharacterComponents, AnEleventhListenerIsNeverCalled)
{
    CharacterBodyComponent* body = MakeBody(false);
    ASSERT_NE(body, nullptr);
    CountingBodyListener listeners[11];
    for (CountingBodyListener& l : listeners) {
        body->AddListener(&l);
    }
    EXPECT_EQ(body->GetListenerCount(), 10u);
    body->TeleportNow(WorldPosition{}, {});
    body->SetTransform(WorldPosition{}, {});
    EXPECT_EQ(listeners[0].teleports, 2);
    EXPECT_EQ(listeners[0].lastReason, 0u) << "a move tells reason 0 by default";
    EXPECT_EQ(listeners[10].teleports, 0);
    body->RemoveListener(&listeners[0]);
    EXPECT_EQ(body->GetListenerCount(), 9u);
    body->Teleport(WorldPosition{}, {}, 2);
    EXPECT_EQ(listeners[0].teleports, 2);
    EXPECT_EQ(listeners[1].lastReason, 2u);
}

TEST_F(CharacterComponents, StepAndSlopeFollowThePlayerAndTheModelScale)
{
    CharacterBodyComponent* body = MakeBody(true);
    ASSERT_NE(body, nullptr);
    body->SetStepMode(false);
    EXPECT_FLOAT_EQ(proxy->stepHeight, 0.65f) << "no movement column: 0.65 times a model scale of 1";
    body->SetStepMode(true);
    EXPECT_FLOAT_EQ(proxy->stepHeight, 0.55f);
    EXPECT_EQ(body->SetSlopeMode(false), proxy);
    EXPECT_FLOAT_EQ(proxy->slopeLimit, 50.0f);
    CharacterBodyComponent loose;
    EXPECT_EQ(loose.SetSlopeMode(true), nullptr);
    EXPECT_EQ(proxy->Owner().linkKind, CharacterProxy::kOwnerCharacterBody);
    EXPECT_EQ(proxy->Owner().linkTarget, body);
}

TEST(CollisionBodyTest, LayersAbove18StopTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CharacterProxy proxy;
    proxy.SetLayerEnabled(18, false);
    EXPECT_FALSE(proxy.IsLayerEnabled(18));
    EXPECT_EQ(proxy.GetDisabledLayers(), 1u << 18);
    EXPECT_DEATH(proxy.SetLayerEnabled(19, false), "collision layer");
}

}  // namespace

namespace {

TEST_F(CharacterComponents, TheFramePhasesRunOverEveryLiveBody)
{
    CharacterBodyComponent* first = MakeBody(false);
    CharacterBodyComponent* second = MakeBody(false);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    auto& bodies = static_cast<CharacterBodyComponentManager&>(*manager->GetComponentManager(10));
    ASSERT_EQ(bodies.GetLiveList().Size(), 2u);
    bodies.SyncFromEntityPhase(Timer(0.5));
    EXPECT_FLOAT_EQ(first->frameSeconds, 0.5f);
    EXPECT_FLOAT_EQ(second->frameSeconds, 0.5f);
    WorldPosition before;
    first->GetEntity()->GetWorldPosition(&before);
    first->velocity = {2, 0, 0};
    bodies.PrePhysicsPhase(Timer(0.5));
    bodies.PostPhysicsPhase(Timer(0.5));
    WorldPosition after;
    first->GetEntity()->GetWorldPosition(&after);
    EXPECT_FLOAT_EQ(after.local.x - before.local.x, 1.0f);
}

}  // namespace

namespace {

TEST_F(CharacterComponents, StepHeightComesFromTheMovementRowWhenItGivesOne)
{
    CharacterBodyComponent* body = MakeBody(true);
    ASSERT_NE(body, nullptr);
    std::vector<uint32_t> words(50, 0);
    const float step = 0.3f;
    std::memcpy(&words[48], &step, sizeof(step));
    std::vector<uint8_t> record(words.size() * 4);
    std::memcpy(record.data(), words.data(), record.size());
    TableWriter writer(1);
    writer.AddRow({7}, record);
    const std::vector<uint8_t> bytes = writer.Build();
    DataTable movementTable;
    ASSERT_EQ(movementTable.Build(bytes.data(), bytes.size()), 0);
    CharacterComponent* character = body->GetEntity()->GetCharacterComponent();
    character->movementRow = movementTable.FindRow(7);
    ASSERT_NE(character->movementRow, nullptr);
    body->SetStepMode(true);
    EXPECT_FLOAT_EQ(proxy->stepHeight, 0.3f) << "column 48 above 0 wins over the player's 0.55";
    character->movementRow = nullptr;
    movementTable.Release();
}

}  // namespace

namespace {

TEST_F(CharacterComponents, AttachedObjectsListenToTheirEntitysBodyUntilShutdown)
{
    Entity* entity = MakeCharacter({10, 7});
    ASSERT_NE(entity, nullptr);
    auto* body = ComponentAs<CharacterBodyComponent>(entity->GetComponent(10));
    auto* attached = ComponentAs<AttachedObjectComponent>(entity->GetComponent(7));
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(body->GetListenerCount(), 1u);
    attached->Shutdown(entity);
    EXPECT_EQ(body->GetListenerCount(), 0u);
}

}  // namespace

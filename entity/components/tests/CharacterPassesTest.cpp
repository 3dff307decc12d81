#include <gtest/gtest.h>

#include <vector>

#include "entity/components/CharacterCalls.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/jobs/JobTable.h"
#include "game/jobs/PostedCall.h"
#include "game/loop/FrameSchedule.h"
#include "game/loop/FrameStepRegistry.h"
#include "gameplay/BattleParameters.h"
#include "physics/CharacterProxy.h"

namespace {

using namespace entity_test;

// The character passes in frame order with the phase each runs at.
struct PassStep {
    FrameStep step;
    uint16_t phase;
};
constexpr PassStep kPassSteps[] = {
    {FrameStep::kCharacterComponentManagerStep12, 131}, {FrameStep::kCharacterComponentManagerStep1, 135},
    {FrameStep::kCharacterComponentManagerStep2, 137},  {FrameStep::kCharacterComponentManagerStep3, 208},
    {FrameStep::kCharacterComponentManagerStep5, 223},  {FrameStep::kCharacterComponentManagerStep6, 238},
    {FrameStep::kCharacterComponentManagerStep7, 239},  {FrameStep::kCharacterComponentManagerStep8, 259},
    {FrameStep::kCharacterComponentManagerStep9, 270},  {FrameStep::kCharacterComponentManagerStep10, 299},
    {FrameStep::kCharacterComponentManagerStep11, 303}, {FrameStep::kCharacterComponentManagerStep4, 354},
};

bool IsCharacterPassStep(FrameStep step)
{
    for (const PassStep& pass : kPassSteps) {
        if (pass.step == step) {
            return true;
        }
    }
    return false;
}

class CharacterPasses : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        EntityFixture::SetUp();
        characters = static_cast<CharacterComponentManager*>(manager->GetComponentManager(14));
    }
    void TearDown() override
    {
        for (CharacterProxy* proxy : proxies) {
            proxy->Release();
        }
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }

    CharacterComponent* MakeCharacter(bool withCollisionBody)
    {
        declaring.declare = {10, 14};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        if (entity == nullptr) {
            return nullptr;
        }
        CharacterComponent* character = entity->GetCharacterComponent();
        if (withCollisionBody) {
            proxies.push_back(new CharacterProxy());
            character->body->BindCollisionBody(proxies.back());
        }
        return character;
    }
    static DeltaTimer Timer(double seconds)
    {
        DeltaTimer timer;
        timer.delta = static_cast<int64_t>(seconds * 300000.0 + 0.5);
        return timer;
    }
    // One frame of the character passes, in the frame schedule's order; the phases run.
    std::vector<uint16_t> RunFrame(double seconds)
    {
        std::vector<uint16_t> phases;
        for (size_t i = 0; i < frame_schedule::EntryCount(); ++i) {
            const ScheduleEntry& entry = frame_schedule::Entries()[i];
            if (entry.kind != ScheduleNodeKind::kJoin && IsCharacterPassStep(entry.step)) {
                const FrameDelegate* bound = FindFrameStep(entry.step);
                if (bound != nullptr) {
                    DeltaTimer timer = Timer(seconds);
                    bound->Invoke(timer);
                    phases.push_back(entry.phase);
                }
            }
        }
        return phases;
    }

    CharacterComponentManager* characters = nullptr;
    std::vector<CharacterProxy*> proxies;
};

TEST_F(CharacterPasses, TheTwelvePassesRunAtTheirPhasesInOrderOnTheManager)
{
    ASSERT_NE(characters, nullptr);
    for (const PassStep& pass : kPassSteps) {
        const FrameDelegate* bound = FindFrameStep(pass.step);
        ASSERT_NE(bound, nullptr) << "phase " << pass.phase;
        EXPECT_EQ(bound->Target(), characters) << "phase " << pass.phase;
    }
    std::vector<uint16_t> expected;
    for (const PassStep& pass : kPassSteps) {
        expected.push_back(pass.phase);
    }
    EXPECT_EQ(RunFrame(0.1), expected);

    characters->Release();
    for (const PassStep& pass : kPassSteps) {
        EXPECT_EQ(FindFrameStep(pass.step), nullptr) << "released: phase " << pass.phase;
    }
}

TEST_F(CharacterPasses, OneFrameBeginsScalesLandsAndTakesTheLandingEffect)
{
    CharacterComponent* c = MakeCharacter(true);
    ASSERT_NE(c, nullptr);
    Entity* entity = c->GetEntity();
    entity->timeScale[0] = 0.5f;
    BattleParameters parameters;
    parameters.timeScale = 0.25f;
    c->battleParameters = &parameters;
    c->flags |= CharacterComponent::kFlagMotionActive;
    c->gaitRefreshTimer = 1.0f;
    c->SetAirborne(true);
    c->airTime = 0.3f;
    proxies[0]->supported = true;

    RunFrame(0.4);
    EXPECT_EQ(c->flags & CharacterComponent::kFlagMotionActive, 0u) << "the frame began";
    EXPECT_NEAR(c->gaitRefreshTimer, 1.0f - 0.4f * 0.5f, 1e-5f) << "with the entity's time scale";
    EXPECT_FLOAT_EQ(entity->timeScale[2], 0.25f) << "the battle parameters set time-scale slot 2";
    EXPECT_FALSE(c->IsAirborne()) << "supported with no vertical velocity: landed";
    EXPECT_NE(c->flags & CharacterComponent::kLanded, 0u);
    EXPECT_FLOAT_EQ(c->airTime, 0.0f);
    EXPECT_EQ(c->pendingLandingEffect, 0) << "the effects pass after the landing took it";

    RunFrame(0.4);
    EXPECT_EQ(c->flags & CharacterComponent::kLanded, 0u) << "a landing is marked for one frame";
    EXPECT_FALSE(c->IsAirborne());
}

TEST_F(CharacterPasses, ASuspendedCharacterKeepsItsStateThroughTheFrame)
{
    CharacterComponent* c = MakeCharacter(true);
    ASSERT_NE(c, nullptr);
    Entity* entity = c->GetEntity();
    BattleParameters parameters;
    parameters.timeScale = 0.25f;
    c->battleParameters = &parameters;
    c->flags |= CharacterComponent::kFlagMotionActive;
    c->gaitRefreshTimer = 1.0f;
    c->movementLock.value = 1.0f;
    c->SetAirborne(true);
    c->airTime = 0.3f;
    c->pendingLandingEffect = 1;
    proxies[0]->supported = true;
    entity->SetStateFlag(9, false);
    ASSERT_TRUE(c->IsSuspended());

    RunFrame(0.4);
    EXPECT_NE(c->flags & CharacterComponent::kFlagMotionActive, 0u);
    EXPECT_FLOAT_EQ(c->gaitRefreshTimer, 1.0f);
    EXPECT_FLOAT_EQ(c->movementLock.value, 1.0f);
    EXPECT_FLOAT_EQ(entity->timeScale[2], 1.0f);
    EXPECT_TRUE(c->IsAirborne());
    EXPECT_FLOAT_EQ(c->airTime, 0.3f);
    EXPECT_EQ(c->pendingLandingEffect, 1);

    entity->SetStateFlag(9, true);
    RunFrame(0.4);
    EXPECT_FALSE(c->IsAirborne()) << "back in play it lands";
}

TEST_F(CharacterPasses, PostedPassesTakeNoCallWithoutCharactersAndGiveTheirCallBack)
{
    ASSERT_EQ(g_parallelForContextRegistry, nullptr);
    g_parallelForContextRegistry = new ParallelForContextRegistry();
    RunFrame(0.1);
    EXPECT_EQ(g_parallelForContextRegistry->PoolCount(), 0u) << "no live characters: no call object";

    MakeCharacter(false);
    RunFrame(0.1);
    EXPECT_EQ(g_parallelForContextRegistry->PoolCount(), 4u) << "one pool per posted pass";
    for (ParallelForContextPool* pool :
         {posted_call_detail::g_poolOf<CharacterOverlapCall>.load(), posted_call_detail::g_poolOf<CharacterRayCheckCall>.load(),
          posted_call_detail::g_poolOf<CharacterFootContactCall>.load(),
          posted_call_detail::g_poolOf<CharacterGroundProbeCall>.load()}) {
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(static_cast<PostedCallPool*>(pool)->SpareCount(), 1u) << "the call was recycled";
    }
    RunFrame(0.1);
    EXPECT_EQ(static_cast<PostedCallPool*>(posted_call_detail::g_poolOf<CharacterGroundProbeCall>.load())->SpareCount(), 1u)
        << "the spare call is reused";
    delete g_parallelForContextRegistry;
    g_parallelForContextRegistry = nullptr;
    EXPECT_EQ(CountReports(kResultSystemObjectExists, kLevelError), 0u);
}

TEST_F(CharacterPasses, GroundStateLandsTakesOffOrStaysByTheSupport)
{
    struct Case {
        bool airborne;
        bool supported;
        float verticalSpeed;
        bool groundHeld;
        bool bodyOwnVertical;
        bool airborneAfter;
        bool takeOff;
        bool landed;
        const char* why;
    } cases[] = {
        {true, true, 0.0f, false, false, false, false, true, "supported and still: lands"},
        {true, true, -2.0f, false, false, true, false, false, "still falling onto the support"},
        {true, true, 0.0f, false, true, true, false, false, "the body keeps its own vertical motion"},
        {false, false, 0.0f, false, false, true, true, false, "no support: takes off"},
        {false, false, 0.0f, true, false, false, false, false, "held on the ground"},
        {false, false, 3.0f, true, false, true, true, false, "held, but rising"},
        {false, true, 0.0f, false, false, false, false, false, "standing stays standing"},
    };
    for (const Case& k : cases) {
        CharacterComponent* c = MakeCharacter(true);
        ASSERT_NE(c, nullptr);
        BattleParameters parameters;
        parameters.SetCondition(BattleParameters::kConditionHoldsGround, k.groundHeld);
        c->battleParameters = &parameters;
        c->ResetAirState();  // on the ground, landing handled
        c->SetAirborne(k.airborne);
        c->verticalMotion.speed.speed = k.verticalSpeed;
        c->body->flags = k.bodyOwnVertical ? 1u : 0u;
        proxies.back()->supported = k.supported;
        c->UpdatePostPhysicsGroundState();
        EXPECT_EQ(c->IsAirborne(), k.airborneAfter) << k.why;
        EXPECT_EQ(c->actionRestrictions.Test(10), k.airborneAfter) << k.why;
        EXPECT_EQ(c->pendingTakeOffEffect, k.takeOff ? 1 : 0) << k.why;
        EXPECT_EQ((c->flags & CharacterComponent::kLanded) != 0, k.landed) << k.why;
        c->battleParameters = nullptr;
    }
}

TEST_F(CharacterPasses, ALandingOutOfALockedFallIsMarkedAndResetsTheAirState)
{
    CharacterComponent* c = MakeCharacter(true);
    ASSERT_NE(c, nullptr);
    c->verticalMotion.baseGravity = -20.0f;
    c->verticalMotion.gravityValue = -5.0f;
    c->verticalMotion.gravityOverride = 3;
    c->SetAirborne(true);
    c->airTime = 2.0f;
    c->verticalMotion.speed.speed = 0.0f;
    c->movementLock.block = MovementLock::kBlockOn | MovementLock::kBlockForced | (1u << 4);
    c->fallTracker.flags = 5;
    c->flags |= CharacterComponent::kNoContactEffects;
    proxies[0]->supported = true;
    c->UpdatePostPhysicsGroundState();
    EXPECT_NE(c->flags & CharacterComponent::kLockedLanding, 0u);
    EXPECT_EQ(c->pendingLandingEffect, 0) << "flag bit 19: no landing effect";
    EXPECT_FLOAT_EQ(c->verticalMotion.gravityValue, -20.0f);
    EXPECT_EQ(c->verticalMotion.gravityOverride, 0u);
    EXPECT_EQ(c->movementLock.block & (1u << 4), 0u);
    EXPECT_EQ(c->fallTracker.flags, 0u);
    EXPECT_NE(c->flags & CharacterComponent::kGrounded, 0u);
}

TEST_F(CharacterPasses, AFallThatStartedBecomesAFallAndEndsWithALanding)
{
    CharacterComponent* c = MakeCharacter(false);
    ASSERT_NE(c, nullptr);
    c->ResetAirState();
    c->flags |= CharacterComponent::kFallStarted | CharacterComponent::kFallingForced;
    c->UpdateFallingState();
    EXPECT_NE(c->flags & CharacterComponent::kJumping, 0u);
    EXPECT_EQ(c->flags & CharacterComponent::kGrounded, 0u);

    c->flags &= ~(CharacterComponent::kFallStarted | CharacterComponent::kFallingForced);
    c->UpdateFallingState();
    EXPECT_EQ(c->flags & CharacterComponent::kJumping, 0u);
    EXPECT_NE(c->flags & CharacterComponent::kLanded, 0u) << "not airborne: the fall ends in a landing";
}

TEST_F(CharacterPasses, MovingSupportGivesAFallerTheBodysHorizontalSpeed)
{
    CharacterComponent* c = MakeCharacter(true);
    ASSERT_NE(c, nullptr);
    c->ResetAirState();
    c->SetAirborne(true);
    c->movementLock.block |= MovementLock::kBlockOn;  // a locked fall counts as falling in the air
    c->verticalMotion.speed.speed = -1.0f;
    c->body->velocity = Vector3{3.0f, -1.0f, 4.0f};
    proxies[0]->supported = true;
    proxies[0]->supportMoving = true;
    c->UpdatePostPhysicsGroundState();
    EXPECT_FLOAT_EQ(c->movement.currentSpeed, 5.0f);
    proxies[0]->supportMoving = false;
    c->body->velocity = Vector3{6.0f, 0.0f, 8.0f};
    c->UpdatePostPhysicsGroundState();
    EXPECT_FLOAT_EQ(c->movement.currentSpeed, 5.0f) << "a still support leaves the speed alone";
}

}  // namespace

#include <gtest/gtest.h>

#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "physics/AttachedCollisionObject.h"

namespace {

using namespace entity_test;

class PairLinkFixture : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        EntityFixture::SetUp();
        declaring.declare = {10, 14};
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }
    CharacterComponent* MakeCharacter()
    {
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        return entity != nullptr ? entity->GetCharacterComponent() : nullptr;
    }
};

}  // namespace

TEST(CharacterPairLinkTest, TheGuestFollowsTheIdleActionOnlyWhenPairedEnabledAndAskedTo)
{
    struct Case {
        uint32_t partner;
        uint8_t enabled;
        uint32_t flags;
        bool plays;
        const char* why;
    } cases[] = {
        {7, 1, PairLink::kFollowsIdle, true, "paired, enabled and following"},
        {0, 1, PairLink::kFollowsIdle, false, "no partner"},
        {7, 0, PairLink::kFollowsIdle, false, "not enabled"},
        {7, 1, PairLink::kFollowsIdle >> 1, false, "another flag"},
    };
    for (const Case& k : cases) {
        CharacterComponent c;
        c.pairGuest.partnerId = k.partner;
        c.pairGuest.enabled = k.enabled;
        c.pairGuest.flags = k.flags;
        c.OnAfterActivation();
        EXPECT_EQ(c.pairGuest.playedAction, k.plays ? CharacterComponent::kIdleAction : 0u)
            << k.why << " (the character itself has no animation: its own idle does not start)";
    }
}

TEST(CharacterPairLinkTest, TheFrameStartStepsAWaitingGuestAndAHostWithARequest)
{
    CharacterComponent c;
    c.pairGuest.enabled = 1;
    c.pairGuest.readiness[0] = c.pairGuest.readiness[1] = 1;
    c.pairHost.pending = 1;
    c.BeginFrame(0.25f);
    EXPECT_FLOAT_EQ(c.pairGuest.waited, 0.25f) << "one readiness byte is still 0";
    EXPECT_EQ(c.pairHost.pending, 0);
    EXPECT_FLOAT_EQ(c.pairHost.waited, 0.25f);

    c.pairGuest.readiness[2] = 1;
    c.BeginFrame(0.25f);
    EXPECT_FLOAT_EQ(c.pairGuest.waited, 0.25f) << "all ready: no step";
    EXPECT_FLOAT_EQ(c.pairHost.waited, 0.25f) << "nothing pending: no step";

    c.pairGuest.enabled = 0;
    c.pairGuest.readiness[2] = 0;
    c.BeginFrame(0.25f);
    EXPECT_FLOAT_EQ(c.pairGuest.waited, 0.25f) << "a guest not enabled waits for nothing";
}

TEST_F(PairLinkFixture, AHostShuttingDownEndsThePairOnBothSides)
{
    CharacterComponent* host = MakeCharacter();
    CharacterComponent* partner = MakeCharacter();
    ASSERT_NE(host, nullptr);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(host->pairHost.entity, host->selfEntity) << "initialised with the entity";
    EXPECT_EQ(host->pairHost.enabled, 0);

    host->pairHost.partnerId = partner->entityId;
    host->pairHost.enabled = 1;
    host->pairGuest.enabled = 1;
    partner->pairHost.enabled = 1;
    partner->pairHost.pending = 1;
    host->Shutdown(nullptr);
    EXPECT_EQ(partner->pairHost.enabled, 0);
    EXPECT_EQ(partner->pairHost.pending, 0);
    EXPECT_EQ(host->pairGuest.enabled, 0);
    EXPECT_EQ(host->pairHost.partnerId, 0u);
    EXPECT_EQ(host->pairHost.enabled, 0);
    EXPECT_EQ(host->pairHost.entity, nullptr);
    EXPECT_EQ(host->pairHost.actionId, PairLink::kDefaultAction);
}

TEST_F(PairLinkFixture, AHostNotEnabledLeavesItsPartnerAlone)
{
    CharacterComponent* host = MakeCharacter();
    CharacterComponent* partner = MakeCharacter();
    ASSERT_NE(partner, nullptr);
    host->pairHost.partnerId = partner->entityId;
    host->pairGuest.enabled = 1;
    partner->pairHost.enabled = 1;
    host->Shutdown(nullptr);
    EXPECT_EQ(partner->pairHost.enabled, 1);
    EXPECT_EQ(host->pairGuest.enabled, 1);
    EXPECT_EQ(host->pairHost.partnerId, 0u) << "the partner id goes either way";
}

TEST(CharacterShutdownTest, TheExclusionVolumeIsLetGoAtShutdownAndAtDestruction)
{
    auto* volume = new AttachedCollisionObject;
    volume->AddRef();
    {
        CharacterComponent c;
        c.exclusionVolume = volume;
        volume->AddRef();
        c.Shutdown(nullptr);
        EXPECT_EQ(c.exclusionVolume, nullptr);
        EXPECT_EQ(volume->ReferenceCount(), 2);
        c.exclusionVolume = volume;
    }
    EXPECT_EQ(volume->ReferenceCount(), 1) << "destruction lets go of one still held";
    volume->Release();
}

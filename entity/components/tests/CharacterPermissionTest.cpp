#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/tables/DataTable.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/world/WorldObject.h"
#include "gameplay/ActionRestrictions.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "story/CharacterTimelinePlayer.h"
#include "tools/content/TableWriter.h"

namespace {

using namespace entity_test;

// Without table 261 every restriction bit blocks every kind, so one set bit forbids all kinds.
class Permissions : public ::testing::Test {
protected:
    void SetUp() override { ActionRestrictions::BuildMaskTableFrom(nullptr); }
};

TEST_F(Permissions, CancelKindsOutOfRangeAreRefusedWithNoChange)
{
    CharacterComponent c;
    EXPECT_TRUE(c.IsCancelKindAllowed(15));
    EXPECT_FALSE(c.IsCancelKindAllowed(16));
    EXPECT_FALSE(c.IsCancelKindAllowed(0xFFFFFFFFu));
    c.SetCancelKindDisabled(16, true);
    c.SetCancelKindDisabled(40, true);
    EXPECT_EQ(c.disabledCancelKinds, 0u);
    c.SetCancelKindDisabled(3, true);
    EXPECT_FALSE(c.IsCancelKindAllowed(3));
    c.SetCancelKindDisabled(3, false);
    EXPECT_TRUE(c.IsCancelKindAllowed(3));
}

TEST_F(Permissions, AControlModeThatOverridesCancelRulesDecidesAlone)
{
    std::vector<uint8_t> record(24, 0);
    record[20] = 1;
    TableWriter writer(1);
    writer.AddRow({3}, record);
    const std::vector<uint8_t> bytes = writer.Build();
    DataTable modes;
    ASSERT_EQ(modes.Build(bytes.data(), bytes.size()), 0);

    CharacterComponent c;
    c.controlModeRow = modes.FindRow(3);
    ASSERT_NE(c.controlModeRow, nullptr);
    c.cancelKindBytes[2] = 1;
    c.cancelKindBytes[4] = 0x80;  // negative
    c.cancelKindBytes[5] = 127;
    c.SetCancelKindDisabled(2, true);
    EXPECT_TRUE(c.IsCancelKindAllowed(2)) << "even a disabled kind";
    EXPECT_FALSE(c.IsCancelKindAllowed(3));
    EXPECT_FALSE(c.IsCancelKindAllowed(4));
    EXPECT_TRUE(c.IsCancelKindAllowed(5));
    EXPECT_FALSE(c.IsCancelKindAllowed(16)) << "range checked before the bytes are read";
    c.controlModeRow = nullptr;
    modes.Release();
}

TEST_F(Permissions, TheLeaderFollowsTheTimelineCancelRulesOthersDoNot)
{
    PlayerController controller;
    PartySystem party;
    g_playerController = &controller;
    g_partySystem = &party;
    party.SetLeaderId(7);

    CharacterComponent leader;
    leader.entityId = 7;
    CharacterComponent other;
    other.entityId = 8;
    EXPECT_FALSE(leader.IsCancelKindAllowed(1)) << "the leader without an animation cancels nothing";
    CharacterTimelinePlayer player;
    player.SetCancelRestriction(true, 1u << 1);
    leader.timelinePlayer = &player;
    other.timelinePlayer = &player;
    EXPECT_TRUE(leader.IsCancelKindAllowed(1));
    EXPECT_FALSE(leader.IsCancelKindAllowed(2));
    EXPECT_TRUE(other.IsCancelKindAllowed(2));

    g_playerController = nullptr;
    g_partySystem = nullptr;
}

TEST_F(Permissions, QueriesFollowTheirTableRows)
{
    FeatureRestrictions features;
    g_featureRestrictions = &features;
    CharacterComponent c;
    EXPECT_TRUE(c.CanAct());
    EXPECT_TRUE(c.CanStartKind6());
    c.movementLock.value = 0.5f;
    EXPECT_FALSE(c.CanStartKind6()) << "cooldown running";
    EXPECT_TRUE(c.CanPerformKind6());
    c.movementLock.value = 0.0f;
    features.SetRestriction(7, true);
    EXPECT_FALSE(c.CanPerformKind6());
    EXPECT_TRUE(c.CanAct());
    features.SetRestriction(2, true);
    EXPECT_FALSE(c.CanAct());
    features.SetRestriction(2, false);
    c.SetCancelKindDisabled(10, true);
    EXPECT_FALSE(c.CanAct()) << "cancel kind 10";
    EXPECT_TRUE(c.CanActInChain()) << "asks cancel kind 1";
    c.SetCancelKindDisabled(10, false);
    EXPECT_TRUE(c.CanStartInteraction(true));
    features.SetRestriction(63, true);
    EXPECT_FALSE(c.CanStartInteraction(false));
    features.SetRestriction(63, false);
    c.flags |= CharacterComponent::kAirborne;
    EXPECT_FALSE(c.CanStartInteraction(true));
    EXPECT_TRUE(c.CanStartInteraction(false));
    c.actionRestrictions.Set(1, true);
    EXPECT_FALSE(c.CanStartInteraction(false)) << "bit 1 without a row that allows it";
    g_featureRestrictions = nullptr;
}

TEST_F(Permissions, TurnToleranceAppliesOnlyWithFlagBit3)
{
    CharacterComponent c;
    c.turnTolerance = 0.2f;
    const float nearYaw = 0.1f;
    const float farYaw = 0.3f;
    EXPECT_TRUE(c.CanTurnAct(&nearYaw));
    c.flags |= CharacterComponent::kTurnToleranceActive;
    EXPECT_FALSE(c.CanTurnAct(&nearYaw));
    EXPECT_TRUE(c.CanTurnAct(&farYaw));
    EXPECT_TRUE(c.CanTurnAct(nullptr));
}

// Characters on an entity manager, so that parents are found by id.
class ChainedCharacters : public EntityFixture {
protected:
    void SetUp() override
    {
        ActionRestrictions::BuildMaskTableFrom(nullptr);
        RegisterCharacterComponentClasses();
        EntityFixture::SetUp();
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }
    CharacterComponent* Make()
    {
        declaring.declare = {10, 14};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        return entity != nullptr ? entity->GetCharacterComponent() : nullptr;
    }
};

TEST_F(ChainedCharacters, AParentsRestrictionsApplyAlongTheChain)
{
    CharacterComponent* child = Make();
    CharacterComponent* parent = Make();
    CharacterComponent* grandparent = Make();
    ASSERT_TRUE(child && parent && grandparent);
    child->parentCharacterId = parent->GetEntity()->GetId();
    parent->parentCharacterId = grandparent->GetEntity()->GetId();
    EXPECT_EQ(FindCharacterComponent(child->parentCharacterId), parent);
    EXPECT_TRUE(child->CanPerformInChain(2));
    grandparent->actionRestrictions.Set(5, true);
    EXPECT_FALSE(child->CanPerformInChain(2));
    EXPECT_TRUE(child->AllowsActionKind(2)) << "its own mask allows it";
    grandparent->actionRestrictions.Set(5, false);
    parent->parentCharacterId = 0xDEAD;
    EXPECT_TRUE(child->CanPerformInChain(2)) << "a parent id that names no character is ignored";
}

TEST_F(ChainedCharacters, ALoopingOrDeepChainEnds)
{
    CharacterComponent* a = Make();
    CharacterComponent* b = Make();
    ASSERT_TRUE(a && b);
    a->parentCharacterId = b->GetEntity()->GetId();
    b->parentCharacterId = a->GetEntity()->GetId();
    EXPECT_TRUE(a->CanPerformInChain(2));
    b->actionRestrictions.Set(3, true);
    EXPECT_FALSE(a->CanPerformInChain(2));
    b->actionRestrictions.Set(3, false);
    a->parentCharacterId = a->GetEntity()->GetId();
    EXPECT_TRUE(a->CanPerformInChain(2)) << "its own parent";

    // Ten in a line: restrictions past the eighth parent are not reached.
    std::vector<CharacterComponent*> line;
    for (int i = 0; i < 10; ++i) {
        line.push_back(Make());
        ASSERT_NE(line.back(), nullptr);
    }
    for (int i = 0; i + 1 < 10; ++i) {
        line[i]->parentCharacterId = line[i + 1]->GetEntity()->GetId();
    }
    line[8]->actionRestrictions.Set(4, true);
    EXPECT_FALSE(line[0]->CanPerformInChain(2)) << "the eighth parent is asked";
    line[8]->actionRestrictions.Set(4, false);
    line[9]->actionRestrictions.Set(4, true);
    EXPECT_TRUE(line[0]->CanPerformInChain(2)) << "the ninth is past the limit";
}

}  // namespace

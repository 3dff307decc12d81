#include <gtest/gtest.h>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "game/services/TargetPoint.h"
#include "gameplay/PlayerController.h"

namespace {

using namespace character_model_test;

constexpr uint32_t kSeenRow = 47;         // definition byte 272 set
constexpr uint32_t kFlaggedRow = 48;      // bytes 272 and 292 set
constexpr uint32_t kBigKindRow = 49;      // character kind 4, byte 272 set

// The character side of these tests: every character is on screen unless it is the hidden one.
class ScreenSide final : public QuietCharacterSide {
public:
    bool IsOnScreen(Entity& entity) const override { return entity.GetId() != hiddenId; }
    uint32_t hiddenId = 0;
};

class PlayerAttackerSearch : public CharacterModelFixture {
protected:
    void SetUp() override
    {
        CharacterModelFixture::SetUp();
        SetCharacterSide(&screen);
        TableWriter characters(1);
        characters.AddRow({kHostileRow}, CharacterRecord(2).Build());
        characters.AddRow({kSeenRow}, CharacterRecord(2).Byte(272, 1).Build());
        characters.AddRow({kFlaggedRow}, CharacterRecord(2).Byte(272, 1).Byte(292, 1).Build());
        characters.AddRow({kBigKindRow}, CharacterRecord(4).Byte(272, 1).Build());
        Fill(26, characters);
        g_playerController = CreateWorldObject<PlayerController>();
    }
    void TearDown() override
    {
        DestroyWorldObject(g_playerController);
        g_playerController = nullptr;
        CharacterModelFixture::TearDown();
    }

    // A character of the row standing at (x, 0, z) with a body point and one offered point.
    CharacterCombatComponent* At(uint32_t row, float x, float z)
    {
        Entity* entity = Build(CharacterRequest(row));
        auto* combat = entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
        if (combat == nullptr) {
            return nullptr;
        }
        const float position[3] = {x, 0.0f, z};
        entity->GetSceneNode()->SetPosition(position);
        TargetPoint* point = g_targetPointManager->Create();
        point->SetKind(TargetPoint::kFixed);
        point->SetEntity(entity->GetId());
        combat->SetOwnBodyPoint(point);
        combat->AddTargetPoint(point);
        point->Release();
        return combat;
    }
    // The attacker is drawn and aims at the player.
    static void Aim(CharacterCombatComponent* attacker, const CharacterCombatComponent* player)
    {
        attacker->battleMode = 3;
        attacker->SetTarget(player->GetTargetPoint(0));
    }
    static uint32_t IdOf(const CharacterCombatComponent* combat) { return combat->GetEntity()->GetId(); }

    ScreenSide screen;
};

TEST_F(PlayerAttackerSearch, TheNearestDrawnHostileAimingAtThePlayerIsFound)
{
    CharacterCombatComponent* player = At(kHostileRow, 0.0f, 0.0f);
    ASSERT_NE(player, nullptr);
    g_playerController->controlledEntityId = IdOf(player);
    CharacterCombatComponent* far = At(kSeenRow, 30.0f, 0.0f);
    CharacterCombatComponent* near = At(kFlaggedRow, 0.0f, 20.0f);
    CharacterCombatComponent* unflagged = At(kHostileRow, 1.0f, 0.0f);  // no byte 272
    CharacterCombatComponent* big = At(kBigKindRow, 2.0f, 0.0f);         // kinds 3 to 5 are left out
    CharacterCombatComponent* idle = At(kSeenRow, 3.0f, 0.0f);           // not drawn
    ASSERT_NE(idle, nullptr);
    for (CharacterCombatComponent* attacker : {far, near, unflagged, big}) {
        Aim(attacker, player);
    }
    idle->SetTarget(player->GetTargetPoint(0));

    EXPECT_EQ(CharacterCombatComponent::FindNearestPlayerAttacker(0, false), IdOf(near));
    EXPECT_EQ(CharacterCombatComponent::FindNearestPlayerAttacker(IdOf(near), false), IdOf(far)) << "the excluded one";
    EXPECT_EQ(CharacterCombatComponent::FindNearestPlayerAttacker(IdOf(near), true), 0u) << "only the nearer has byte 292";
    screen.hiddenId = IdOf(near);
    EXPECT_EQ(CharacterCombatComponent::FindNearestPlayerAttacker(0, false), IdOf(far)) << "off screen";
    screen.hiddenId = 0;
    near->SetTarget(far->GetTargetPoint(0));
    EXPECT_EQ(CharacterCombatComponent::FindNearestPlayerAttacker(0, false), IdOf(far)) << "aiming elsewhere";
    far->team = 1;
    EXPECT_EQ(CharacterCombatComponent::FindNearestPlayerAttacker(0, false), 0u) << "not hostile";
    far->team = 2;
    far->battleParameters->SetDefeated();
    EXPECT_EQ(CharacterCombatComponent::FindNearestPlayerAttacker(0, false), 0u) << "defeated";
    for (CharacterCombatComponent* attacker : {far, near, unflagged, big, idle}) {
        attacker->SetTarget(nullptr);
    }
}

TEST_F(PlayerAttackerSearch, AttackersBeyondTheSearchReachAreNotFound)
{
    CharacterCombatComponent* player = At(kHostileRow, 0.0f, 0.0f);
    ASSERT_NE(player, nullptr);
    g_playerController->controlledEntityId = IdOf(player);
    // 100 x 100 = 10000 is beyond the squared reach of 9999; 99.99 x 99.99 is inside.
    CharacterCombatComponent* beyond = At(kSeenRow, 100.0f, 0.0f);
    ASSERT_NE(beyond, nullptr);
    Aim(beyond, player);
    EXPECT_EQ(CharacterCombatComponent::FindNearestPlayerAttacker(0, false), 0u);
    CharacterCombatComponent* inside = At(kSeenRow, 0.0f, -99.99f);
    Aim(inside, player);
    EXPECT_EQ(CharacterCombatComponent::FindNearestPlayerAttacker(0, false), IdOf(inside));
    beyond->SetTarget(nullptr);
    inside->SetTarget(nullptr);
}

}  // namespace

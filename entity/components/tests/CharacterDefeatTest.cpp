#include <gtest/gtest.h>

#include <set>
#include <string>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/components/tests/RecordBuilder.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/NavigationAgentComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "gameplay/SlowMotionController.h"
#include "nav/NavigationSystem.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

using namespace entity_test;

constexpr uint32_t kPresentedCharacterRow = 40;  // character 700 variant 1: variant column 38 = 7
constexpr uint32_t kQuietVoice = 1;   // sound 500, allowed in no pose and with no drawn weapon
constexpr uint32_t kFreeVoice = 2;    // sound 600, allowed in every case

class CharacterDefeat : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        extraTables = {232, 583, 742};
        EntityFixture::SetUp();
        TableWriter characters(1);
        characters.AddRow({kCharacterRow}, RecordBuilder(128).Word(3, 500).Word(4, 2).Word(28, 77).Build());
        characters.AddRow({kPresentedCharacterRow}, RecordBuilder(128).Word(3, 700).Word(4, 1).Build());
        Fill(26, characters);
        TableWriter objects(1);
        objects.AddRow({kModelRow}, RecordBuilder(80).Word(2, 600).Word(3, 1).Word(7, 88).Build());
        Fill(37, objects);
        // Variant rows: (700, 1) names presentation row 7 and lists three names.
        TableWriter variants(2);
        variants.AddRow({500, 2}, RecordBuilder(200).Float(3, 1.0f).Build());
        variants.AddRow({600, 1}, RecordBuilder(200).Float(3, 1.0f).Build());
        variants.AddRow({700, 1}, RecordBuilder(256)
                                      .Float(3, 1.0f)
                                      .Word(26, 160)
                                      .Word(27, 3)
                                      .Word(38, 7)
                                      .Word(40, 180)
                                      .Word(41, 0)
                                      .Word(42, 200)
                                      .Text(180, "voice/a")
                                      .Text(200, "voice/c")
                                      .Build());
        Fill(482, variants);
        // Presentation rows: 3 keeps layer 5 and fades only parameter 20; 7 exists too.
        TableWriter presentations(1);
        presentations.AddRow({3}, RecordBuilder(64).Word(1, 5).Byte(44, 1).Build());
        presentations.AddRow({7}, RecordBuilder(64).Byte(44, 1).Byte(45, 1).Build());
        Fill(742, presentations);
        TableWriter voices(1);
        voices.AddRow({kQuietVoice}, RecordBuilder(32).Word(1, 500).Build());
        voices.AddRow({kFreeVoice},
                      RecordBuilder(32).Word(1, 600).Byte(12, 1).Byte(13, 1).Byte(15, 1).Byte(16, 1).Build());
        Fill(583, voices);
        TableWriter names(1);
        names.AddRow({77}, RecordBuilder(32).Word(1, 12).Text(12, "Wanderer").Build());
        Fill(232, names);
    }
    void TearDown() override
    {
        g_slowMotionController = nullptr;
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }
    // A character made from the character row or (rowId 0) the object row of the fixture.
    CharacterComponent* Make(uint32_t characterRowId)
    {
        declaring.declare = {10, 14};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        EXPECT_NE(entity, nullptr);
        if (entity == nullptr) {
            return nullptr;
        }
        CharacterComponent* c = entity->GetCharacterComponent();
        if (characterRowId != 0) {
            c->characterRow = FindTableRow(26, characterRowId);
            c->flags |= CharacterComponent::kCharacterRowValid;
        } else {
            c->objectRow = FindTableRow(37, kModelRow);
            c->flags |= CharacterComponent::kObjectRowValid;
        }
        c->timelinePlayer = &player;
        return c;
    }

    CharacterTimelinePlayer player;
};

TEST_F(CharacterDefeat, ThePresentationRowFollowsTheRowKindAndInstantUnlessTheVariantNamesOne)
{
    struct Case {
        uint32_t characterRow;
        bool instant;
        uint32_t presentation;
    } cases[] = {
        {kCharacterRow, true, 1}, {kCharacterRow, false, 3}, {0, true, 2}, {0, false, 4},
        {kPresentedCharacterRow, true, 7}, {kPresentedCharacterRow, false, 7},
    };
    for (const Case& k : cases) {
        CharacterComponent* c = Make(k.characterRow);
        ASSERT_NE(c, nullptr);
        c->EnterDefeatedPresentation(k.instant);
        EXPECT_EQ(c->defeatPresentationRowId, k.presentation) << k.characterRow << (k.instant ? " instant" : "");
    }
}

TEST_F(CharacterDefeat, DefeatKeepsTheListedLayersAndStopsProbesAndTheSpawnHold)
{
    CharacterComponent* c = Make(kCharacterRow);
    ASSERT_NE(c, nullptr);
    for (uint32_t layer : {5u, 9u, 28u}) {
        player.SetLayerState(layer, true);
    }
    c->flags |= CharacterComponent::kSpawnPathHold;
    c->SetCollisionDisableReason(true, 4);
    ASSERT_EQ(c->body->collisionDisableCount, 1);
    c->verticalMotion.gravity.SetBlockBit(3, true);

    c->EnterDefeatedPresentation(false);
    EXPECT_TRUE(player.IsLayerOn(5)) << "listed by row 3";
    EXPECT_FALSE(player.IsLayerOn(9));
    EXPECT_FALSE(player.IsLayerOn(28));
    EXPECT_EQ(player.GetLastRowRequest().rowId, 6u) << "timeline request row 6";
    EXPECT_EQ(c->flags & CharacterComponent::kSpawnPathHold, 0u);
    EXPECT_EQ(c->collisionDisableReasons, 0u);
    EXPECT_EQ(c->body->collisionDisableCount, 0);
    EXPECT_TRUE(c->actionRestrictions.Test(3));
    EXPECT_EQ(c->verticalMotion.gravity.block & (1u << 3), 0u);
    EXPECT_NE(c->flags & CharacterComponent::kGroundProbeOff, 0u);
    EXPECT_NE(c->flags & CharacterComponent::kNoFootContactUpdate, 0u);
}

TEST_F(CharacterDefeat, TheNavigationAgentStopsAndHoldsWhereTheCharacterFell)
{
    NavigationSystem navigation;
    g_navigationSystem = &navigation;
    declaring.declare = {10, 14, g_componentTypeIndex<NavigationAgentComponent>};
    Entity* entity = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(entity, nullptr);
    CharacterComponent* c = entity->GetCharacterComponent();
    NavigationAgentComponent* agent = entity->Get<NavigationAgentComponent>();
    ASSERT_TRUE(c != nullptr && agent != nullptr);
    ASSERT_EQ(c->navigationAgent, agent);
    agent->Register();
    ASSERT_NE(agent->GetAgent(), nullptr);
    agent->flags &= ~NavigationAgentComponent::kPlacedDirectly;

    c->EnterDefeatedPresentation(true);
    EXPECT_NE(agent->flags & NavigationAgentComponent::kUpdatesDisabled, 0u) << "flag bit 24";
    EXPECT_NE(agent->flags & NavigationAgentComponent::kPlacedDirectly, 0u) << "held at its place";
    EXPECT_NE(agent->GetAgent()->flags & NavigationAgent::kTeleport, 0u);
    agent->Shutdown(entity);
    g_navigationSystem = nullptr;
}

TEST_F(CharacterDefeat, VoicesAreRefusedInSlowMotionPosesAndWithADrawnWeapon)
{
    SlowMotionController slowMotion;
    g_slowMotionController = &slowMotion;
    CharacterComponent* c = Make(kCharacterRow);
    ASSERT_NE(c, nullptr);
    CharacterCombatComponent combat;
    c->attachment = &combat;

    struct Case {
        const char* what;
        uint32_t pose;  // pose row asked for (0: none)
        uint32_t weaponKind;
        bool slow;
        bool quietPlays;
        bool freePlays;
    } cases[] = {
        {"nothing in the way", 0, 0, false, true, true},
        {"slow motion", 0, 0, true, false, false},
        {"pose row 1", 1, 0, false, false, true},
        {"pose row 2", 2, 0, false, false, true},
        {"pose row 3", 3, 0, false, false, true},
        {"weapon kind 1", 0, 1, false, true, true},
        {"weapon kind 2", 0, 2, false, false, true},
        {"weapon kind 20 counts as none", 0, 20, false, true, true},
    };
    for (const Case& k : cases) {
        for (uint32_t& mask : c->poseRequestReasons) {
            mask = 0;
        }
        if (k.pose != 0) {
            c->poseRequestReasons[k.pose] = 1;
        }
        combat.drawnWeaponKind = k.weaponKind;
        slowMotion.active = k.slow;
        EXPECT_EQ(c->PlayCharacterSound(kQuietVoice), k.quietPlays) << k.what;
        EXPECT_EQ(c->PlayCharacterSound(kFreeVoice), k.freePlays) << k.what;
    }
    slowMotion.active = false;
    slowMotion.value = 0.5f;
    EXPECT_FALSE(c->PlayCharacterSound(kFreeVoice)) << "a slow-motion value also silences";
    slowMotion.value = 0.0f;
    const uint32_t played = c->soundLoops.voiceCount;
    EXPECT_FALSE(c->PlayCharacterSound(0));
    EXPECT_FALSE(c->PlayCharacterSound(99)) << "a missing row";
    EXPECT_EQ(c->soundLoops.voiceCount, played);
    ASSERT_TRUE(c->PlayCharacterSound(kFreeVoice));
    EXPECT_EQ(c->soundLoops.lastVoiceId, 600u);
    combat.flags |= 0x2000;
    ASSERT_TRUE(c->PlayCharacterSound(kFreeVoice));
    EXPECT_EQ(c->soundLoops.lastVoiceId, 1600u) << "the alternate voice set";
    c->attachment = nullptr;
}

TEST_F(CharacterDefeat, AVariantNameIsTheChosenOneOrADrawnNonEmptyOne)
{
    CharacterComponent* c = Make(kPresentedCharacterRow);
    ASSERT_NE(c, nullptr);
    const DataRow* variant = FindCharacterVariantRow(700, 1);
    ASSERT_NE(variant, nullptr);
    c->createByte = 2;
    EXPECT_STREQ(c->PickVariantName(variant), "voice/c");
    c->createByte = 1;
    EXPECT_STREQ(c->PickVariantName(variant), "") << "the chosen entry is empty";
    c->createByte = 255;
    std::set<std::string> drawn;
    for (int i = 0; i < 64; ++i) {
        const char* name = c->PickVariantName(variant);
        ASSERT_NE(name, nullptr);
        drawn.insert(name);
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"voice/a", "voice/c"})) << "only non-empty names are drawn";
    EXPECT_EQ(c->PickVariantName(FindCharacterVariantRow(500, 2)), nullptr) << "no names";
}

TEST_F(CharacterDefeat, NamesComeFromTheirRows)
{
    EXPECT_EQ(GetCharacterNameId(kCharacterRow), 77u);
    EXPECT_STREQ(GetNameText(77), "Wanderer");
    EXPECT_STREQ(GetNameText(78), "");
    EXPECT_EQ(GetCharacterNameId(999), 0u);
    EXPECT_EQ(GetObjectNameId(kModelRow), 88u) << "no name group: column 7";
    EXPECT_EQ(FindCharacterModelRow(0), nullptr);
    EXPECT_NE(FindCharacterModelRow(kModelRow), nullptr);
}

}  // namespace

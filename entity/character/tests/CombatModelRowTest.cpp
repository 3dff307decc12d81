#include <gtest/gtest.h>

#include <string>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"
#include "game/services/TargetPoint.h"
#include "gameplay/CharacterSlotBlock.h"

namespace {

using namespace character_model_test;

constexpr uint32_t kHeadLocator = 1201;
constexpr uint32_t kOwnValueRow = 46;  // definition row with its own model value at byte 184
// Model rows (data table 503, keyed by (id, 0) here).
constexpr uint32_t kAimableModel = 2000;  // surface 3, value 55
constexpr uint32_t kNoAimModel = 2001;    // byte 179 set
constexpr uint32_t kSilentSurfaceModel = 2002;  // surface 4: its sound row has an empty name

// The character side of these tests: the recording side's answers and one slot block per test.
class SlotSide final : public QuietCharacterSide {
public:
    CharacterSlotBlock* GetSlotBlock(Entity&) const override { return &slots; }
    mutable CharacterSlotBlock slots;
};

class CombatModelRows : public CharacterModelFixture {
protected:
    void SetUp() override
    {
        moreTables = {32, 213, 536};
        CharacterModelFixture::SetUp();
        // Model and locator components beside the character's.
        declaring.declare.push_back(3);
        declaring.declare.push_back(41);
        SetCharacterSide(&slotSide);

        TableWriter characters(1);
        characters.AddRow({kHostileRow}, CharacterRecord(2).Build());
        characters.AddRow({kOwnValueRow}, CharacterRecord(2).Word(184, 9).Build());
        Fill(26, characters);
        TableWriter locators(1);
        locators.AddRow({kHeadLocator}, TableWriter::Record({kHeadLocator, 0, 0, 0}));
        Fill(213, locators);
        TableWriter models(2);
        models.AddRow({kAimableModel, 0}, RowBytes(184).Word(92, 3).Word(140, 55).Build());
        models.AddRow({kNoAimModel, 0}, RowBytes(184).Byte(179, 1).Build());
        models.AddRow({kSilentSurfaceModel, 0}, RowBytes(184).Word(92, 4).Build());
        Fill(503, models);
        // Surface sounds: the name's offset at byte 4.
        TableWriter surfaces(1);
        RowBytes stone(16);
        stone.Word(4, 8);
        for (uint32_t i = 0; i < 5; ++i) {
            stone.Byte(8 + i, static_cast<uint8_t>("stone"[i]));
        }
        surfaces.AddRow({3}, stone.Build());
        surfaces.AddRow({4}, RowBytes(16).Word(4, 8).Build());
        Fill(536, surfaces);
    }

    Entity* Character(uint32_t row) { return Build(CharacterRequest(row)); }
    static void GiveModelRow(Entity* entity, uint32_t modelId)
    {
        ModelComponent* model = entity->Get<ModelComponent>();
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetData(), nullptr);
        model->GetData()->appearanceRow = FindTableRowByPair(503, modelId, 0);
    }

    SlotSide slotSide;
};

TEST_F(CombatModelRows, TheLookSlotAimsAtTheHeadLocatorOfAModelThatAllowsIt)
{
    Entity* looker = Character(kHostileRow);
    Entity* aimed = Character(kHostileRow);
    ASSERT_NE(looker, nullptr);
    ASSERT_NE(aimed, nullptr);
    auto* combat = looker->Get<CharacterCombatComponent>();
    TargetPoint* point = g_targetPointManager->Create();
    point->SetKind(TargetPoint::kFixed);
    point->SetEntity(aimed->GetId());
    combat->SetTarget(point);
    point->Release();
    combat->battleMode = 3;
    ASSERT_NE(aimed->Get<LocatorComponent>(), nullptr);
    ASSERT_TRUE(aimed->Get<LocatorComponent>()->GetSet().Add(kHeadLocator, nullptr, nullptr, Vector3{0.0f, 1.5f, 0.0f}, Vector3{}));

    combat->UpdateTargetPresentation();
    EXPECT_EQ(slotSide.slots.slots[10].first, point) << "no model row: the target itself";

    GiveModelRow(aimed, kNoAimModel);
    combat->UpdateTargetPresentation();
    EXPECT_EQ(slotSide.slots.slots[10].first, point) << "byte 179 forbids the locator";

    GiveModelRow(aimed, kAimableModel);
    combat->UpdateTargetPresentation();
    TargetPoint* fixed = combat->GetOwnFixedPoint();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(slotSide.slots.slots[10].first, fixed) << "the own fixed point stands in";
    WorldPosition head;
    ASSERT_TRUE(aimed->Get<LocatorComponent>()->GetLocatorWorldPosition(kHeadLocator, &head));
    const Vector3 at = fixed->GetPosition().GetAbsolutePosition();
    EXPECT_FLOAT_EQ(at.y, head.GetAbsolutePosition().y);
    EXPECT_FLOAT_EQ(at.x, head.GetAbsolutePosition().x);

    combat->battleMode = 2;
    combat->UpdateTargetPresentation();
    EXPECT_EQ(slotSide.slots.slots[10].first, nullptr) << "only drawn characters look";
}

TEST_F(CombatModelRows, TheModelValueFallsBackToTheModelRow)
{
    Entity* plain = Character(kHostileRow);
    Entity* own = Character(kOwnValueRow);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(own, nullptr);
    auto* plainStatus = plain->Get<CharacterStatusComponent>();
    auto* ownStatus = own->Get<CharacterStatusComponent>();
    ASSERT_NE(plainStatus, nullptr);
    EXPECT_EQ(plainStatus->GetModelValue(), 0u) << "neither row gives a value";
    GiveModelRow(plain, kAimableModel);
    GiveModelRow(own, kAimableModel);
    EXPECT_EQ(plainStatus->GetModelValue(), 55u);
    EXPECT_EQ(ownStatus->GetModelValue(), 9u) << "the definition row's own value wins";
}

TEST_F(CombatModelRows, TheSurfaceSoundNeedsASurfaceANameAndNoSilencingRow)
{
    TableWriter attacks(1);
    attacks.AddRow({1}, RowBytes(32).Build());
    attacks.AddRow({2}, RowBytes(32).Word(16, 2).Build());
    attacks.AddRow({3}, RowBytes(32).Word(16, 1).Build());
    Fill(32, attacks);
    const DataRow* stone = FindTableRowByPair(503, kAimableModel, 0);
    const auto name = [](const char* text) { return text != nullptr ? std::string(text) : std::string("(none)"); };
    EXPECT_EQ(name(SelectSurfaceSoundName(stone, FindTableRow(32, 1))), "stone");
    EXPECT_EQ(name(SelectSurfaceSoundName(stone, FindTableRow(32, 3))), "stone");
    EXPECT_EQ(name(SelectSurfaceSoundName(stone, FindTableRow(32, 2))), "(none)") << "switch 2 silences the surface";
    EXPECT_EQ(name(SelectSurfaceSoundName(stone, nullptr)), "stone");
    EXPECT_EQ(name(SelectSurfaceSoundName(FindTableRowByPair(503, kNoAimModel, 0), nullptr)), "(none)") << "surface 0";
    EXPECT_EQ(name(SelectSurfaceSoundName(FindTableRowByPair(503, kSilentSurfaceModel, 0), nullptr)), "(none)")
        << "an empty name";
    EXPECT_EQ(name(SelectSurfaceSoundName(nullptr, nullptr)), "(none)");
}

}  // namespace

#include "entity/components/CharacterComponent.h"

#include <gtest/gtest.h>

#include "platform/scene/WorldPosition.h"

TEST(CharacterFootstepTest, EachKindReadsItsEffectAndScaleColumns)
{
    const struct {
        uint32_t kind;
        uint32_t effect;
        uint32_t scale;
    } cases[] = {{0, 7, 1}, {1, 8, 2}, {2, 9, 3}, {3, 10, 4}, {4, 11, 4}, {5, 12, 6}};
    for (const auto& c : cases) {
        uint32_t effect = 0;
        uint32_t scale = 0;
        ASSERT_TRUE(CharacterComponent::GetFootstepColumns(c.kind, &effect, &scale)) << c.kind;
        EXPECT_EQ(effect, c.effect) << c.kind;
        EXPECT_EQ(scale, c.scale) << c.kind;
    }
    uint32_t effect = 0;
    uint32_t scale = 0;
    EXPECT_FALSE(CharacterComponent::GetFootstepColumns(6, &effect, &scale));
}

TEST(CharacterFootstepTest, NothingIsMadeWithoutAFootstepRowAndTheOverrideJudgesWetness)
{
    CharacterComponent character;
    WorldPosition at;
    EXPECT_EQ(character.CreateFootstepEffect(0, 0, 0, at, 0.0f), nullptr);
    EXPECT_EQ(character.PlayFootstepEffect(2, 0, 0, at, 0.0f), nullptr);
    CharacterComponent::SetWetSurfaceTest([](float value) { return value > 0.5f; });
    EXPECT_TRUE(character.IsWetSurface(1.0f));
    character.surfaceOverride = 0.0f;
    EXPECT_FALSE(character.IsWetSurface(1.0f)) << "an override of 0 is judged, not the probe's value";
    CharacterComponent::SetWetSurfaceTest(nullptr);
}

namespace {

struct ContactCalls {
    static inline int trails = 0;
    static inline int tests = 0;
};

TEST(CharacterFootstepTest, EnabledContactsRunTheirTrailAndTestAndBit40StopsThem)
{
    CharacterComponent character;
    CharacterComponent::FootContactOperations operations;
    operations.updateTrail = [](CharacterComponent&, CharacterComponent::FootContact&) { ++ContactCalls::trails; };
    operations.conditionalTest = [](const CharacterComponent&, const CharacterComponent::FootContact&) {
        ++ContactCalls::tests;
        return false;
    };
    CharacterComponent::SetFootContactOperations(operations);
    ContactCalls::trails = ContactCalls::tests = 0;
    character.footContactCount = 3;
    character.footContacts[0].enabled = 1;
    character.footContacts[0].trail = 1;
    character.footContacts[0].conditionalEffect = 1;
    character.footContacts[1].trail = 1;  // not enabled
    character.footContacts[2].enabled = 1;
    character.footContacts[2].trail = 1;
    character.footContacts[2].stepEffect = 1;  // no footstep row: nothing is made
    character.pendingLandingEffect = 1;
    character.UpdateFootContacts();
    EXPECT_EQ(ContactCalls::trails, 2);
    EXPECT_EQ(ContactCalls::tests, 2);
    EXPECT_EQ(character.pendingLandingEffect, 0);

    character.flags |= CharacterComponent::kNoFootContactUpdate;
    character.pendingTakeOffEffect = 1;
    character.UpdateFootContacts();
    EXPECT_EQ(ContactCalls::trails, 2) << "flag bit 40 stops the contacts";
    EXPECT_EQ(character.pendingTakeOffEffect, 0) << "but not the take-off marker";
    CharacterComponent::SetFootContactOperations({});
}

TEST(CharacterFootstepTest, ASurfaceEffectNeedsAGroupAndAResource)
{
    CharacterComponent character;
    WorldPosition at;
    EXPECT_EQ(character.CreateSurfaceEffect("fx/splash.eff", "splash", 0, 0, at, 1.0f, 0.0f), nullptr)
        << "no surface row: group 0";
    EXPECT_EQ(character.CreateSurfaceEffect(nullptr, "splash", 3, 0, at, 1.0f, 0.0f), nullptr);
}

}  // namespace

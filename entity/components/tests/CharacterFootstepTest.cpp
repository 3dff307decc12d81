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

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "entity/core/CameraFadeComponent.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/SmokeLightData.h"
#include "tools/content/SmokeLightWriter.h"

namespace {

// A smoke-light block of `count` records whose effect paths are "fx/smoke<i>"; `storedCount`
// (when not negative) overwrites the header's count.
std::vector<uint8_t> SmokeBlock(int32_t count, int32_t storedCount = -1)
{
    SmokeLightWriter writer;
    for (int32_t i = 0; i < count; ++i) {
        SmokeLightWriter::Record record;
        record.effectPath = "fx/smoke" + std::to_string(i);
        writer.records.push_back(record);
    }
    std::vector<uint8_t> bytes = writer.Build();
    if (storedCount >= 0) {
        std::memcpy(bytes.data() + SmokeLightData::kRecordCountAt, &storedCount, 4);
    }
    return bytes;
}

TEST(SmokeLightDataTest, APositionChoosesARecordAndThePlaceInsideIt)
{
    const std::vector<uint8_t> bytes = SmokeBlock(4);
    const SmokeLightData data = SmokeLightData::Read(bytes.data(), bytes.size());
    ASSERT_EQ(data.count, 4u);
    EXPECT_TRUE(data.colourFollowsTemperature);
    struct Case {
        float position;
        uint32_t index;
        float t;
    };
    // 1.0 selects the last record at its end b; positions outside [0, 1] are clamped.
    for (const Case& c : {Case{0.0f, 0, 0.0f}, {0.3f, 1, 0.2f}, {1.0f, 3, 1.0f}, {7.0f, 3, 1.0f}, {-2.0f, 0, 0.0f},
                          {std::nanf(""), 0, 0.0f}}) {
        SmokeLightData::Choice choice;
        ASSERT_TRUE(data.Choose(c.position, &choice)) << c.position;
        EXPECT_EQ(choice.index, c.index) << c.position;
        EXPECT_NEAR(choice.t, c.t, 1e-5f) << c.position;
        EXPECT_EQ(choice.record, data.records + c.index * SmokeLightData::kRecordSize);
    }
    SmokeLightData::Choice last;
    data.Choose(1.0f, &last);
    ASSERT_NE(data.EffectPath(last.record), nullptr);
    EXPECT_STREQ(data.EffectPath(last.record), "fx/smoke3");
}

TEST(SmokeLightDataTest, BadCountsOffsetsAndPathsGiveNothing)
{
    SmokeLightData::Choice choice;
    // No records: count 0 would have chosen record -1.
    const std::vector<uint8_t> none = SmokeBlock(0);
    EXPECT_FALSE(SmokeLightData::Read(none.data(), none.size()).Choose(0.5f, &choice));
    // A count larger than the bytes hold, an array past the end, a negative offset, a short header.
    const std::vector<uint8_t> many = SmokeBlock(2, 1000);
    EXPECT_TRUE(SmokeLightData::Read(many.data(), many.size()).IsEmpty());
    std::vector<uint8_t> past = SmokeBlock(1);
    const int32_t far = int32_t(past.size());
    std::memcpy(past.data() + SmokeLightData::kRecordArrayAt, &far, 4);
    EXPECT_TRUE(SmokeLightData::Read(past.data(), past.size()).IsEmpty());
    const int32_t negative = -8;
    std::memcpy(past.data() + SmokeLightData::kRecordArrayAt, &negative, 4);
    EXPECT_TRUE(SmokeLightData::Read(past.data(), past.size()).IsEmpty());
    EXPECT_TRUE(SmokeLightData::Read(past.data(), 20).IsEmpty());
    // A path offset leaving the bytes, and a path without its zero byte inside them.
    std::vector<uint8_t> bytes = SmokeBlock(1);
    const SmokeLightData data = SmokeLightData::Read(bytes.data(), bytes.size());
    ASSERT_TRUE(data.Choose(0.0f, &choice));
    const int32_t out = 1 << 20;
    std::memcpy(bytes.data() + 32 + 76, &out, 4);
    EXPECT_EQ(data.EffectPath(choice.record), nullptr);
    const int32_t back = -1000;
    std::memcpy(bytes.data() + 32 + 76, &back, 4);
    EXPECT_EQ(data.EffectPath(choice.record), nullptr);
    std::vector<uint8_t> open = SmokeBlock(1);
    open.back() = 'x';
    const SmokeLightData unterminated = SmokeLightData::Read(open.data(), open.size());
    ASSERT_TRUE(unterminated.Choose(0.0f, &choice));
    EXPECT_EQ(unterminated.EffectPath(choice.record), nullptr);
}

TEST(SmokeLightDataTest, BlackBodyColoursWarmAtLowAndCoolAtHighTemperatures)
{
    float warm[4];
    float cool[4];
    float below[4];
    ColorFromTemperature(2000.0f, 3.0f, warm);
    ColorFromTemperature(12000.0f, 3.0f, cool);
    ColorFromTemperature(500.0f, 3.0f, below);
    EXPECT_GT(warm[0], warm[2]) << "red over blue when warm";
    EXPECT_GT(cool[2], cool[0]) << "blue over red when cool";
    EXPECT_FLOAT_EQ(warm[3], 3.0f);
    float floor[4];
    ColorFromTemperature(1000.0f, 3.0f, floor);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(below[i], floor[i]) << "clamped to 1000 K";
    }
}

TEST(CameraFadeTest, OneFadeOutPerApproachAndOneFadeInWhenTheRequestsStop)
{
    FadeComponent fade;
    CameraFadeComponent camera;
    camera.fade = &fade;
    camera.fadeDistance = 3.0f;
    camera.RequestFade(3.1f, 0.5f);
    EXPECT_EQ(camera.fadeFlags & CameraFadeComponent::kRequested, 0u) << "beyond its own distance";
    for (int frame = 0; frame < 3; ++frame) {
        camera.RequestFade(2.9f, 10.0f);
        EXPECT_NE(camera.fadeFlags & CameraFadeComponent::kRequested, 0u);
        camera.Step(false);
        EXPECT_EQ(camera.fadeFlags, CameraFadeComponent::kHidden);
    }
    camera.Step(false);
    EXPECT_EQ(camera.fadeFlags, CameraFadeComponent::kShown);
    camera.Step(false);
    EXPECT_EQ(camera.fadeFlags, CameraFadeComponent::kShown);
    camera.RequestFade(0.0f, 0.0f);
    camera.Step(true);
    EXPECT_EQ(camera.fadeFlags, 0u) << "suppressed: shown at once, neither state kept";

    // Without its own distance an entity that is neither the player's nor of origin kind 3
    // always asks.
    CameraFadeComponent other;
    other.RequestFade(100.0f, 0.1f);
    EXPECT_NE(other.fadeFlags & CameraFadeComponent::kRequested, 0u);
}

}  // namespace

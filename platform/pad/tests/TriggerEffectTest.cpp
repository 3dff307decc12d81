#include "platform/pad/TriggerEffectRequest.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

TriggerEffectPart Part(int32_t kind, std::initializer_list<uint8_t> parameters)
{
    TriggerEffectPart part;
    part.kind = kind;
    size_t i = 0;
    for (uint8_t p : parameters)
        part.parameters[i++] = p;
    return part;
}

struct EncodeCase {
    const char* name;
    TriggerEffectPart part;
    TriggerEffectBlock block;
};

TEST(TriggerEffectTest, BlocksOfEachKind)
{
    const EncodeCase cases[] = {
        {"off", Part(0, {}), {0x05}},
        {"feedback 3/8", Part(1, {3, 8}), {0x21, 0xF8, 0x03, 0x00, 0xFE, 0xFF, 0x3F, 0x00, 0x00, 0, 0}},
        {"feedback strength 0", Part(1, {3, 0}), {0x05}},
        {"weapon 2..6 strength 5", Part(2, {2, 6, 5}), {0x25, 0x44, 0x00, 0x04}},
        {"weapon strength 0", Part(2, {2, 6, 0}), {0x05}},
        {"vibration 9, amplitude 1, 40 Hz", Part(3, {9, 1, 40}), {0x26, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 40, 0}},
        {"vibration frequency 0", Part(3, {0, 8, 0}), {0x05}},
        {"multi feedback all 0", Part(4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), {0x05}},
        {"multi feedback 1 at 0, 2 at 1", Part(4, {1, 2}), {0x21, 0x03, 0x00, 0x08}},
        {"slope 1..4, strengths 2 and 5", Part(5, {1, 4, 2, 5}), {0x22, 0x12, 0x00, 0x21}},
        {"multi vibration frequency 0", Part(6, {0, 8}), {0x05}},
        {"multi vibration 30 Hz, 3 at 9", Part(6, {30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}), {0x26, 0x00, 0x02, 0, 0, 0, 0x10, 0, 0, 30, 0}},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(EncodeTriggerEffectPart(c.part), c.block) << c.name;
}

TEST(TriggerEffectTest, ValidityOfRequests)
{
    struct Case {
        const char* name;
        uint8_t targets;
        TriggerEffectPart part;
        bool valid;
    };
    const Case cases[] = {
        {"no targets", 0, Part(0, {}), false},
        {"targets 4", 4, Part(0, {}), false},
        {"off", 3, Part(0, {}), true},
        {"weapon 5..5", 1, Part(2, {5, 5, 3}), false},
        {"weapon from 1", 1, Part(2, {1, 5, 3}), false},
        {"weapon 2..8", 1, Part(2, {2, 8, 8}), true},
        {"feedback position 10", 2, Part(1, {10, 1}), false},
        {"slope start strength 0", 2, Part(5, {1, 4, 0, 5}), false},
        {"vibration any frequency", 2, Part(3, {0, 8, 255}), true},
        {"multi vibration amplitude 9", 2, Part(6, {5, 9}), false},
        {"unknown kind", 1, Part(7, {}), false},
    };
    for (const Case& c : cases) {
        TriggerEffectRequest request;
        request.targets = c.targets;
        request.left = request.right = c.part;
        EXPECT_EQ(request.IsValid(), c.valid) << c.name;
    }
}

TEST(TriggerEffectTest, ClassificationFindsAdvancedBlocks)
{
    EXPECT_EQ(ClassifyTriggerEffect(EncodeTriggerEffectPart(Part(1, {3, 8}))), kTriggerEffectFeedback);
    EXPECT_EQ(ClassifyTriggerEffect(EncodeTriggerEffectPart(Part(2, {2, 5, 1}))), kTriggerEffectWeapon);
    EXPECT_EQ(ClassifyTriggerEffect(EncodeTriggerEffectPart(Part(3, {0, 4, 9}))), kTriggerEffectVibration);
    EXPECT_EQ(ClassifyTriggerEffect(EncodeTriggerEffectPart(Part(5, {0, 9, 1, 8}))), kTriggerEffectSlope);
    // Equal strengths from the first active position on are plain feedback, not advanced.
    EXPECT_FALSE(IsAdvancedTriggerEffect(EncodeTriggerEffectPart(Part(4, {0, 0, 4, 4, 4, 4, 4, 4, 4, 4}))));
    // An inactive position after an active one makes it advanced.
    EXPECT_TRUE(IsAdvancedTriggerEffect(EncodeTriggerEffectPart(Part(4, {0, 0, 4, 0, 4, 4, 4, 4, 4, 4}))));
    EXPECT_TRUE(IsAdvancedTriggerEffect(EncodeTriggerEffectPart(Part(6, {20, 1, 2}))));
    EXPECT_FALSE(IsAdvancedTriggerEffect(EncodeTriggerEffectPart(Part(0, {}))));

    TriggerEffectRequest request;
    request.targets = kTriggerRight;
    request.right = Part(1, {3, 8});
    request.left = Part(1, {0, 8});
    EncodedTriggerEffect encoded;
    request.Encode(&encoded);
    EXPECT_EQ(encoded.targets, kTriggerRight);
    EXPECT_EQ(encoded.left, TriggerEffectBlock{});  // not present: left zero
    EXPECT_EQ(encoded.right[0], kTriggerModeZoneFeedback);
}

}  // namespace

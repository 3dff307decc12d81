#include "story/CharacterTimelinePlayer.h"

#include <gtest/gtest.h>

namespace {

TEST(TimelineSlotPlayRequestTest, ResetZeroesAndSlot32GetsItsTwoDefaults)
{
    for (int32_t id : {31, 33}) {
        TimelineSlotPlayRequest request;
        request.words[3] = 9;
        request.bytes[2] = 4;
        request.Reset(id);
        EXPECT_EQ(request.slotId, id);
        for (uint32_t w : request.words) {
            EXPECT_EQ(w, 0u) << id;
        }
        for (uint8_t b : request.bytes) {
            EXPECT_EQ(b, 0u) << id;
        }
    }
    TimelineSlotPlayRequest request;
    request.Reset(32);
    int nonZero = 0;
    for (uint32_t w : request.words) {
        nonZero += w != 0;
    }
    EXPECT_EQ(nonZero, 2);
    EXPECT_EQ(request.words[7], 127u);
    EXPECT_EQ(request.WordAsFloat(8), -1.0f);
}

TEST(CharacterTimelinePlayerTest, SlotsStartFromTheirRequests)
{
    CharacterTimelinePlayer player;
    EXPECT_EQ(player.FindSlot(30), nullptr);
    EXPECT_EQ(player.FindSlot(40), nullptr);
    TimelineSlotPlayRequest request;
    request.Reset(35).words[0] = 77;
    TimelineSlot* slot = player.StartSlot(request, 0.25f);
    ASSERT_EQ(slot, player.FindSlot(35));
    EXPECT_TRUE(slot->active);
    EXPECT_EQ(slot->request.words[0], 77u);
    EXPECT_FLOAT_EQ(slot->blendTime, 0.25f);
    player.StartSlot(request);
    EXPECT_EQ(player.GetActiveSlotCount(), 1u) << "an active slot is not counted twice";
    player.StartSlot(TimelineSlotPlayRequest{}.Reset(32));
    EXPECT_EQ(player.GetLastStarted32(), player.FindSlot(32));
    EXPECT_EQ(player.StartSlot(TimelineSlotPlayRequest{}.Reset(12)), nullptr);
}

TEST(CharacterTimelinePlayerTest, LayersPosesAndRecordedActions)
{
    CharacterTimelinePlayer player;
    player.SetLayerState(3, true);
    EXPECT_TRUE(player.IsLayerOn(3));
    player.SetPoseRequest(10, true);
    player.SetPoseRequest(11, true);
    EXPECT_EQ(player.GetPoseRequests(), 1u << 10) << "bit 11 refused";
    EXPECT_TRUE(player.PlayAction(360));
    player.SetHeld(true);
    EXPECT_FALSE(player.PlayAction(361));
    EXPECT_EQ(player.GetRecordedActionCount(), 1u);
    EXPECT_EQ(player.GetRecordedAction(0), 360u);
}

}  // namespace

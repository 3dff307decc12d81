#include "entity/components/TimelineSlotRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/services/TargetPoint.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

using namespace entity_test;

// A character entity whose two slot-35 requests are bound to a timeline player of its own.
class SlotRequestFixture : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        EntityFixture::SetUp();
        declaring.declare = {10, 14};
        entity = manager->CreateEntityNow(KindSixRequest());
        ASSERT_NE(entity, nullptr);
        character = entity->GetCharacterComponent();
        ASSERT_NE(character, nullptr);
        character->timelinePlayer = &player;
        character->slots.lookAtInput = &lookAt;
        for (int32_t i = 0; i < 2; ++i) {
            TimelineSlotRequest& request = character->timelineSlotRequests[i];
            request.owner = entity;
            request.timelinePlayer = &player;
            request.motionId = i;
        }
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }
    TimelineSlot& Slot35() { return *player.FindSlot(TimelineSlotRequest::kSlotId); }
    static float WordFloat(uint32_t word)
    {
        float value = 0.0f;
        std::memcpy(&value, &word, sizeof(value));
        return value;
    }

    Entity* entity = nullptr;
    CharacterComponent* character = nullptr;
    CharacterTimelinePlayer player;
    LookAtInput lookAt;
};

}  // namespace

TEST_F(SlotRequestFixture, AFreeRequestIgnoresItsRequest)
{
    TimelineSlotRequest free;
    free.timelinePlayer = &player;
    free.Request(1, 0.5f, 7, nullptr, nullptr);
    EXPECT_EQ(free.flags, 0u);
    EXPECT_FALSE(Slot35().active);
    EXPECT_EQ(lookAt.maskChanged, 0);
}

TEST_F(SlotRequestFixture, AStartPlaysOnSlot35AndNarrowsTheLookMask)
{
    TimelineSlotRequest& request = character->timelineSlotRequests[1];
    const Vector3 point{1.0f, 2.0f, 3.0f};
    const uint32_t placement[8] = {11, 12, 13, 14, 15, 16, 17, 18};
    request.Request(3, 0.5f, 42, &point, placement);
    EXPECT_EQ(request.flags, 0u) << "started at once";
    ASSERT_TRUE(Slot35().active);
    EXPECT_TRUE(request.IsPlaying());
    EXPECT_FALSE(character->timelineSlotRequests[0].IsPlaying()) << "the clip carries the other request's motion";
    EXPECT_EQ(Slot35().request.words[0], 1u);
    EXPECT_EQ(Slot35().request.words[1], 42u);
    EXPECT_FLOAT_EQ(WordFloat(Slot35().request.words[3]), 2.0f);
    EXPECT_EQ(Slot35().request.words[5], 11u);
    EXPECT_EQ(Slot35().request.words[12], 18u);
    EXPECT_EQ(Slot35().request.words[13], 4u);
    EXPECT_EQ(Slot35().request.words[14], 256u);
    EXPECT_FLOAT_EQ(Slot35().blendTime, 0.5f);
    EXPECT_EQ(lookAt.mask, 65u);
    EXPECT_FLOAT_EQ(lookAt.blendTime, 0.5f);

    request.flags |= TimelineSlotRequest::kStopPending | TimelineSlotRequest::kStopOption;
    request.ApplyPending();
    EXPECT_FALSE(Slot35().active);
    EXPECT_EQ(lookAt.mask, 127u) << "511 without the owner's bits 7 and 8, under the other layers' 127";
    EXPECT_EQ(request.flags, 0u);
}

TEST_F(SlotRequestFixture, TheOwnersFlag0x100KeepsBits7And8Open)
{
    entity->SetFlags(0x100);
    character->timelineSlotRequests[0].Request(1, 0.0f, 0, nullptr, nullptr);
    EXPECT_EQ(lookAt.mask, 0x1C1u);
}

TEST_F(SlotRequestFixture, AStopWhileNothingPlaysSendsNothingButClearsItsFlags)
{
    TimelineSlotRequest& request = character->timelineSlotRequests[0];
    request.flags = TimelineSlotRequest::kStopPending | TimelineSlotRequest::kStopOption;
    request.ApplyPending();
    EXPECT_EQ(request.flags, 0u);
    EXPECT_EQ(lookAt.maskChanged, 0) << "the slot mask is left as it was";

    // The other request's motion on the slot is not this one's to stop.
    character->timelineSlotRequests[1].Request(3, 0.0f, 0, nullptr, nullptr);
    lookAt.maskChanged = 0;
    request.flags = TimelineSlotRequest::kStopPending;
    request.ApplyPending();
    EXPECT_TRUE(Slot35().active);
    EXPECT_EQ(lookAt.maskChanged, 0);
}

TEST_F(SlotRequestFixture, ANegativeBlendTimePlaysAndStopsWithoutBlendingAndPassesMinusOne)
{
    TimelineSlotRequest& request = character->timelineSlotRequests[0];
    request.Request(3, -2.0f, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(Slot35().blendTime, 0.0f);
    EXPECT_FLOAT_EQ(character->slots.layers[0].blendTime, -1.0f);
    EXPECT_FLOAT_EQ(lookAt.blendTime, -1.0f);
    request.flags |= TimelineSlotRequest::kStopPending;
    request.ApplyPending();
    EXPECT_FALSE(Slot35().active);
    EXPECT_FLOAT_EQ(Slot35().blendTime, 0.0f);
}

TEST_F(SlotRequestFixture, EachFrameTheClipGetsTheValueAndPointAgainAndPendingStopsAreCarriedOut)
{
    TimelineSlotRequest& request = character->timelineSlotRequests[0];
    const Vector3 point{4.0f, 5.0f, 6.0f};
    request.Request(0, 0.0f, 9, &point, nullptr);
    EXPECT_NE(request.flags & TimelineSlotRequest::kFirstTargetPending, 0u) << "mode 0 waits for its first target";
    Slot35().request.words[1] = 0;
    Slot35().request.words[4] = 0;

    character->UpdateDeferredRequests(0.1f);
    EXPECT_EQ(request.flags & TimelineSlotRequest::kFirstTargetPending, 0u);
    EXPECT_EQ(Slot35().request.words[1], 9u);
    EXPECT_FLOAT_EQ(WordFloat(Slot35().request.words[4]), 6.0f) << "no current target: the point stays";

    request.flags |= TimelineSlotRequest::kStopPending;
    character->UpdateDeferredRequests(0.1f);
    EXPECT_FALSE(Slot35().active);
    EXPECT_EQ(request.flags, 0u);
}

TEST_F(SlotRequestFixture, TheDeferredStepPublishesTheLookWhileTheBlockHasItsOwner)
{
    LookPointInput lookPoint;
    character->slots.lookPointInput = &lookPoint;
    ASSERT_EQ(character->slots.linkedEntity, entity) << "the block's owner is set up with the character";
    auto* point = new TargetPoint(nullptr);
    point->SetKind(TargetPoint::kFixed);
    point->SetWorldPosition(WorldPosition{nullptr, Vector3{0.0f, 0.0f, 8.0f}});
    character->slots.AssignSlot(3, point);
    character->UpdateDeferredRequests(0.1f);
    EXPECT_EQ(lookAt.hasTargetA, 1);
    EXPECT_FLOAT_EQ(lookAt.targetA.z, 8.0f);
    EXPECT_EQ(lookPoint.valid, 1);

    character->slots.ClearSlot(3, 2);
    character->slots.linkedEntity = nullptr;
    character->UpdateDeferredRequests(0.1f);
    EXPECT_EQ(lookAt.hasTargetA, 1) << "without its owner the block publishes nothing";
    EXPECT_EQ(lookPoint.valid, 1);
    character->slots.linkedEntity = entity;
    character->UpdateDeferredRequests(0.1f);
    EXPECT_EQ(lookAt.hasTargetA, 0);
    EXPECT_EQ(lookPoint.valid, 0);
    point->Release();
}

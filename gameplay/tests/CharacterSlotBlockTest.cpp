#include <gtest/gtest.h>

#include "gameplay/CharacterSlotBlock.h"

#include <vector>

#include "game/services/TargetPoint.h"
#include "platform/scene/WorldPosition.h"

TEST(CharacterSlotBlockTest, MaskLayersCombineLowBitsByAllAndHighBitsByAny)
{
    CharacterSlotBlock block;
    LookAtInput input;
    block.lookAtInput = &input;
    block.SetMaskLayer(0x41, 0, -100.0f, 0);
    block.SetMaskLayer(0x1FF, 5, -100.0f, 0);
    EXPECT_EQ(input.mask, 0x1C1u) << "bits 0 to 6 from every layer, 7 and 8 from the 0x1FF layer";
    EXPECT_EQ(input.maskChanged, 1);
    block.SetMaskLayer(0x180, 6, -100.0f, 0);
    EXPECT_EQ(input.mask, 0x180u);
    block.SetMaskLayer(0x7F, 6, -100.0f, 0);
    block.SetMaskLayer(0, 3, -100.0f, 0);
    EXPECT_EQ(input.mask & 0x7Fu, 0u) << "a blocking layer closes the low bits";
    EXPECT_FLOAT_EQ(input.blendTime, -1.0f) << "no priority layer and no blend time of -1 or more";
}

TEST(CharacterSlotBlockTest, TheBlendTimeComesFromTheLowestPriorityLayerElseTheHighestTimedOne)
{
    CharacterSlotBlock block;
    LookAtInput input;
    block.lookAtInput = &input;
    block.SetMaskLayer(0x7F, 2, 0.25f, 0);
    block.SetMaskLayer(0x7F, 6, 0.5f, 0);
    EXPECT_FLOAT_EQ(input.blendTime, 0.5f) << "the highest layer with a blend time of -1 or more";
    block.SetMaskLayer(0x7F, 4, 0.75f, 1);
    block.SetMaskLayer(0x7F, 7, 0.1f, 1);
    EXPECT_FLOAT_EQ(input.blendTime, 0.75f) << "the lowest layer with its priority set wins";
}

TEST(CharacterSlotBlockTest, WithoutALookAtInputNoLayerIsStored)
{
    CharacterSlotBlock block;
    block.SetMaskLayer(0, 1, 0.5f, 1);
    EXPECT_EQ(block.layers[1].mask, 127u);
    EXPECT_FLOAT_EQ(block.layers[1].blendTime, -100.0f);
    LookAtInput input;
    block.lookAtInput = &input;
    block.SetMaskLayer(0, 8, 0.5f, 1);
    EXPECT_EQ(input.maskChanged, 0) << "layer 8 is out of range";
}

namespace {

// A fixed point at (x, 0, 0) that the test holds one reference of; unusable while `blocked`.
TargetPoint* FixedPoint(float x, bool blocked = false)
{
    auto* point = new TargetPoint(nullptr);
    point->SetKind(TargetPoint::kFixed);
    point->SetWorldPosition(WorldPosition{nullptr, Vector3{x, 0.0f, 0.0f}});
    if (blocked) {
        point->SetFlag(0, false);
    }
    return point;
}

class SlotPublishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        block.linkedEntity = reinterpret_cast<Entity*>(&ownerStandIn);
        block.lookAtInput = &lookAt;
        block.lookPointInput = &lookPoint;
    }
    void TearDown() override
    {
        block.ReleaseSlots();
        for (TargetPoint* point : points) {
            EXPECT_EQ(point->ReferenceCount(), 1) << "the block let go of every reference it took";
            point->Release();
        }
    }
    TargetPoint* Point(float x, bool blocked = false) { return points.emplace_back(FixedPoint(x, blocked)); }

    int ownerStandIn = 0;
    CharacterSlotBlock block;
    LookAtInput lookAt;
    LookPointInput lookPoint;
    std::vector<TargetPoint*> points;
};

}  // namespace

TEST_F(SlotPublishTest, TheOnlyUsableSlotWinsAndBothInputsCarryItsPoint)
{
    block.AssignSlot(3, Point(3.0f));
    EXPECT_EQ(block.GetTopActiveSlot(), 3u);
    block.PublishTargets(false, false);
    block.PublishTargetPoint();
    EXPECT_EQ(lookAt.hasTargetA, 1);
    EXPECT_EQ(lookAt.hasTargetB, 1);
    EXPECT_FLOAT_EQ(lookAt.targetA.x, 3.0f);
    EXPECT_FLOAT_EQ(lookAt.targetB.x, 3.0f);
    EXPECT_EQ(lookAt.mode, 0);
    EXPECT_EQ(lookPoint.valid, 1);
    EXPECT_FLOAT_EQ(lookPoint.point.x, 3.0f);
}

TEST_F(SlotPublishTest, Slot15WithOnlyTargetBLetsTargetAComeFromBelow)
{
    block.AssignSlot(2, Point(2.0f));
    block.AssignSlot(6, Point(6.0f));
    block.ClearSlot(6, 0);  // slot 6 keeps only its target B
    block.AssignSlot(15, Point(15.0f));
    block.ClearSlot(15, 0);
    EXPECT_EQ(block.GetTopActiveSlot(), 15u);
    block.PublishTargets(false, false);
    EXPECT_FLOAT_EQ(lookAt.targetB.x, 15.0f);
    EXPECT_FLOAT_EQ(lookAt.targetA.x, 2.0f) << "the highest lower slot with an active target A";
}

TEST_F(SlotPublishTest, AKeptSlotWinsWithUnusableTargetsAndTheModeFollowsTheCaller)
{
    block.AssignSlot(1, Point(1.0f));
    block.AssignSlot(9, Point(9.0f, true));
    EXPECT_EQ(block.GetTopActiveSlot(), 1u) << "an unusable target does not count";
    block.slots[9].keep = 1;
    EXPECT_EQ(block.GetTopActiveSlot(), 9u);
    block.modeMask = 1u << 9;
    block.PublishTargets(true, false);
    EXPECT_FLOAT_EQ(lookAt.targetA.x, 9.0f) << "a kept slot publishes its stored point";
    EXPECT_EQ(lookAt.mode, 2);
    EXPECT_EQ(lookAt.reset, 1);
    block.PublishTargets(false, true);
    EXPECT_EQ(lookAt.mode, 1) << "the primary look wins over the mode mask";
    EXPECT_EQ(lookAt.reset, 0);
}

TEST_F(SlotPublishTest, ATargetWithoutAPointKeepsTheOldOneAndNothingIsPublishedWithoutAnOwner)
{
    block.AssignSlot(4, Point(4.0f));
    block.PublishTargets(false, false);
    Point(0.0f)->SetKind(TargetPoint::kNone);
    block.AssignSlot(4, points.back());
    block.slots[4].keep = 1;
    block.PublishTargets(false, false);
    EXPECT_EQ(lookAt.hasTargetA, 0);
    EXPECT_FLOAT_EQ(lookAt.targetA.x, 4.0f);

    block.linkedEntity = nullptr;
    lookAt.reset = 0;
    block.PublishTargets(true, false);
    EXPECT_EQ(lookAt.reset, 0);
}

TEST_F(SlotPublishTest, SlotsHoldAReferenceOfEachTargetAndLetGoWhenClearedOrReassigned)
{
    TargetPoint* a = Point(1.0f);
    TargetPoint* b = Point(2.0f);
    block.AssignSlot(5, a);
    EXPECT_EQ(a->ReferenceCount(), 3) << "one for target A, one for target B";
    block.AssignSlot(5, b);
    EXPECT_EQ(a->ReferenceCount(), 1);
    EXPECT_EQ(b->ReferenceCount(), 3);
    block.AssignSlot(5, b);
    EXPECT_EQ(b->ReferenceCount(), 3) << "assigning the same point again keeps it alive";
    block.slots[5].keep = 1;
    block.ClearSlot(5, 1);
    EXPECT_EQ(block.slots[5].second, nullptr);
    EXPECT_EQ(block.slots[5].first, b);
    EXPECT_EQ(block.slots[5].keep, 1);
    block.ClearSlot(5, 3);
    EXPECT_EQ(block.slots[5].first, b) << "an unknown clear changes nothing";
    block.ClearSlot(5, 2);
    EXPECT_EQ(block.slots[5].first, nullptr);
    EXPECT_EQ(block.slots[5].keep, 0);
}

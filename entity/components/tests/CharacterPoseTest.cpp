#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/components/tests/RecordBuilder.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "physics/AttachedCollisionObject.h"
#include "story/CharacterTimelinePlayer.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

// Pose-request rows 0..5 (table 819): rows 2 and 4 share pose bit 6, the others have their own.
constexpr uint32_t kSharedPoseBit = 6;
// Pose profiles (table 497): column 7 a pose row, column 8 a speed-limit row, column 9 an order.
constexpr uint32_t kProfileA = 10;  // pose row 3, speed row 2, order 10
constexpr uint32_t kProfileB = 11;  // pose row 5, no speed row, order 5
constexpr uint32_t kProfileC = 12;  // no pose row, order 20

class CharacterPose : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        extraTables = {497, 819, 826};
        EntityFixture::SetUp();
        TableWriter poses(1);
        for (uint32_t row = 0; row < 6; ++row) {
            const uint32_t bit = row == 2 || row == 4 ? kSharedPoseBit : row;
            poses.AddRow({row}, RecordBuilder(16).Word(1, bit).Build());
        }
        Fill(819, poses);
        TableWriter profiles(1);
        profiles.AddRow({kProfileA}, RecordBuilder(48).Word(7, 3).Word(8, 2).Word(9, 10).Build());
        profiles.AddRow({kProfileB}, RecordBuilder(48).Word(7, 5).Word(9, 5).Build());
        profiles.AddRow({kProfileC}, RecordBuilder(48).Word(9, 20).Build());
        Fill(497, profiles);
        TableWriter limits(1);
        limits.AddRow({2}, RecordBuilder(8).Float(1, 3.5f).Build());
        limits.AddRow({3}, RecordBuilder(8).Float(1, 1.25f).Build());
        Fill(826, limits);
    }
    void TearDown() override
    {
        g_playerController = nullptr;
        g_partySystem = nullptr;
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }
    CharacterComponent* Make()
    {
        declaring.declare = {10, 14};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        EXPECT_NE(entity, nullptr);
        if (entity == nullptr) {
            return nullptr;
        }
        entity->GetCharacterComponent()->timelinePlayer = &player;
        return entity->GetCharacterComponent();
    }
    bool PoseOn(uint32_t bit) const { return (player.GetPoseRequests() >> bit & 1) != 0; }
    uint32_t ActiveProfile(const CharacterComponent* c) const
    {
        return c->poseProfileCount > 0 ? c->poseProfiles[c->poseProfileCount - 1].rowId : 0;
    }

    CharacterTimelinePlayer player;
};

TEST_F(CharacterPose, RowsSharingAPoseBitKeepItWhileEitherReasonHolds)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->SetPoseRequest(2, true, 0, false));
    EXPECT_TRUE(c->SetPoseRequest(4, true, 1, false));
    EXPECT_TRUE(PoseOn(kSharedPoseBit));
    c->SetPoseRequest(2, false, 0, false);
    EXPECT_TRUE(PoseOn(kSharedPoseBit)) << "row 4 still asks for the bit";
    c->SetPoseRequest(4, false, 1, false);
    EXPECT_FALSE(PoseOn(kSharedPoseBit));

    // One row's reasons combine too; a reason never set still forwards the off request.
    c->SetPoseRequest(3, true, 0, false);
    c->SetPoseRequest(3, true, 2, false);
    c->SetPoseRequest(3, false, 0, false);
    EXPECT_TRUE(PoseOn(3));
    c->SetPoseRequest(3, false, 2, false);
    EXPECT_FALSE(PoseOn(3));
    player.SetPoseRequest(5, true);
    c->SetPoseRequest(5, false, 3, true);
    EXPECT_FALSE(PoseOn(5));

    struct Refused {
        uint32_t row, reason;
    } refused[] = {{6, 0}, {100, 0}, {0, 4}, {0, 31}};
    for (const Refused& r : refused) {
        EXPECT_FALSE(c->SetPoseRequest(r.row, true, r.reason, false)) << r.row << "/" << r.reason;
    }
    for (uint32_t mask : c->poseRequestReasons) {
        EXPECT_EQ(mask, 0u) << "refusals record nothing";
    }

    // A character that is only carried along takes no requests.
    c->selfEntity->SetFlags(0x200);
    c->SetPoseRequest(0, true, 0, false);
    EXPECT_EQ(c->poseRequestReasons[0], 0u);
}

TEST_F(CharacterPose, RowOneOfThePlayersCharacterHoldsTheControllersPose)
{
    PlayerController controller;
    g_playerController = &controller;
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    controller.controlledEntityId = c->entityId;
    c->SetPoseRequest(1, true, 2, false);
    EXPECT_EQ(controller.poseHoldReasons, 1u);
    c->SetPoseRequest(0, true, 0, false);
    EXPECT_EQ(controller.poseHoldReasons, 1u);
    c->SetPoseRequest(1, false, 2, false);
    EXPECT_EQ(controller.poseHoldReasons, 0u);
    // Without a timeline player the reason is only recorded.
    c->timelinePlayer = nullptr;
    EXPECT_TRUE(c->SetPoseRequest(1, true, 0, false));
    EXPECT_EQ(c->poseRequestReasons[1], 1u);
}

TEST_F(CharacterPose, ProfilesStackByOrderAndTheLastIsActive)
{
    PlayerController controller;
    g_playerController = &controller;
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    controller.controlledEntityId = c->entityId;

    EXPECT_TRUE(c->PushPoseProfile(kProfileA, 1, -1));
    EXPECT_EQ(ActiveProfile(c), kProfileA);
    EXPECT_TRUE(PoseOn(3)) << "the profile's pose row is asked for (reason 1)";
    EXPECT_FLOAT_EQ(c->movement.speedLimits[0], 3.5f);
    EXPECT_TRUE(c->PushPoseProfile(kProfileB, 2, -1));
    EXPECT_EQ(ActiveProfile(c), kProfileB) << "order 5 goes last";
    EXPECT_FALSE(PoseOn(3));
    EXPECT_TRUE(PoseOn(5));
    EXPECT_FLOAT_EQ(c->movement.speedLimits[0], 0.0f) << "no speed row: no limit";
    EXPECT_TRUE(c->PushPoseProfile(kProfileC, 3, -1));
    EXPECT_EQ(ActiveProfile(c), kProfileB) << "order 20 is inserted first";
    EXPECT_EQ(c->poseProfiles[0].rowId, kProfileC);
    EXPECT_FALSE(c->PushPoseProfile(kProfileA, 2, 1)) << "a key already listed";
    EXPECT_FALSE(c->PushPoseProfile(99, 7, 1)) << "a row the table lacks";
    EXPECT_EQ(c->poseProfileCount, 3u);

    // Removing the active entry switches back to the new last one.
    c->RemovePoseProfile(2);
    EXPECT_EQ(ActiveProfile(c), kProfileA);
    EXPECT_TRUE(PoseOn(3));
    EXPECT_FALSE(PoseOn(5));
    EXPECT_FLOAT_EQ(c->movement.speedLimits[0], 3.5f);
    c->RemovePoseProfile(3);
    EXPECT_EQ(ActiveProfile(c), kProfileA) << "an entry further up goes without a switch";
    EXPECT_EQ(c->poseProfileCount, 1u);
}

TEST_F(CharacterPose, AFullProfileListRefusesTheNinth)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    for (uint32_t key = 1; key <= CharacterComponent::kMaxPoseProfiles; ++key) {
        ASSERT_TRUE(c->PushPoseProfile(kProfileC, key, static_cast<int32_t>(100 - key)));
    }
    const CharacterComponent::PoseProfileEntry last = c->poseProfiles[CharacterComponent::kMaxPoseProfiles - 1];
    EXPECT_FALSE(c->PushPoseProfile(kProfileA, 50, 1)) << "appending a ninth";
    EXPECT_FALSE(c->PushPoseProfile(kProfileA, 51, 1000)) << "inserting a ninth";
    EXPECT_EQ(c->poseProfileCount, CharacterComponent::kMaxPoseProfiles);
    EXPECT_EQ(c->poseProfiles[CharacterComponent::kMaxPoseProfiles - 1].key, last.key);
    EXPECT_EQ(c->poseProfiles[0].key, 1u);
}

TEST_F(CharacterPose, TheAllysPoseProfileAsksForNoPose)
{
    PartySystem party;
    g_partySystem = &party;
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    party.SetLeaderId(c->entityId);
    EXPECT_TRUE(c->PushPoseProfile(kProfileA, 1, -1));
    EXPECT_FALSE(PoseOn(3));
    EXPECT_FLOAT_EQ(c->movement.speedLimits[0], 0.0f) << "not the controlled character";
}

TEST_F(CharacterPose, PoseAndSpeedProfilesComeFromPlacedObjectsOfTheSlotValues)
{
    PlayerController controller;
    g_playerController = &controller;
    PlacedObjectRegistry registry;
    g_placedObjectRegistry = &registry;
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    controller.controlledEntityId = c->entityId;
    // Placement records: kind at byte 4, the parameter block's offset at byte 88 and its first
    // word the part kind.
    auto record = [](uint32_t kind, uint32_t partKind) {
        return RecordBuilder(128).Word(1, kind).Word(22, 100).Word(25, partKind).Build();
    };
    const std::vector<uint8_t> poseObject = record(2004, 151), speedObject = record(2017, 188),
                               wrongKind = record(2012, 151);
    auto place = [&](uint32_t layoutId, const std::vector<uint8_t>& bytes, uint32_t id, uint8_t flag, int32_t second) {
        PlacedObjectPart part;
        part.placementRecord = bytes.data();
        part.partId = id;
        part.partFlag = flag;
        part.partSecondValue = second;
        registry.SetMainPart(layoutId, part);
    };
    place(70, poseObject, kProfileA, 1, 3);
    place(71, speedObject, 3, 0, 0);
    place(72, wrongKind, kProfileB, 0, 0);
    c->OnValueAdded(43, 70);
    ASSERT_EQ(c->poseProfileCount, 1u);
    EXPECT_EQ(c->poseProfiles[0].key, 70u);
    EXPECT_EQ(c->poseProfiles[0].order, 3) << "the part's flag gives its own order";
    c->OnValueAdded(43, 72);
    EXPECT_EQ(c->poseProfileCount, 1u) << "a placed object of another kind gives no profile";
    c->OnValueAdded(65, 71);
    EXPECT_FLOAT_EQ(c->movement.speedLimits[1], 1.25f);
    c->OnValueRemoved(65, 71);
    EXPECT_FLOAT_EQ(c->movement.speedLimits[1], 0.0f);
    c->OnValueRemoved(43, 70);
    EXPECT_EQ(c->poseProfileCount, 0u);
    g_placedObjectRegistry = nullptr;
}

TEST_F(CharacterPose, ReasonMasksCountOnlyWhenTheyBecomeOrStopBeingZero)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    c->SetCollisionDisableReason(true, 2);
    c->SetCollisionDisableReason(true, 2);
    EXPECT_EQ(c->body->collisionDisableCount, 1);
    c->SetCollisionDisableReason(true, 5);
    EXPECT_EQ(c->body->collisionDisableCount, 1);
    c->SetCollisionDisableReason(false, 2);
    EXPECT_EQ(c->body->collisionDisableCount, 1) << "reason 5 still holds";
    c->SetCollisionDisableReason(false, 5);
    EXPECT_EQ(c->body->collisionDisableCount, 0);
    c->SetCollisionDisableReason(true, 6);
    EXPECT_EQ(c->collisionDisableReasons, 0u) << "reason 6 is outside the mask";

    c->SetExclusionReason(false, 4);
    EXPECT_TRUE(c->IsExcluded());
    c->SetExclusionReason(true, 4);
    EXPECT_FALSE(c->IsExcluded());

    c->AdjustFullCollisionDisable(true);
    EXPECT_EQ(c->body->fullDisableCount, 1);
    EXPECT_EQ(c->body->hitVolumeDisableCount, 1);
    EXPECT_EQ(c->body->collisionDisableCount, 1);
    c->AdjustFullCollisionDisable(false);
    c->AdjustFullCollisionDisable(false);
    EXPECT_EQ(c->body->fullDisableCount, 0) << "never below 0";
    EXPECT_EQ(c->body->collisionDisableCount, 0);
}

TEST_F(CharacterPose, HitVolumeSwitchesReachTheGroupsShapes)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    auto make = [](int32_t kind) {
        auto* volume = new AttachedCollisionObject;
        ShapeDesc shape;
        shape.SetSphere(0.4f, 255);
        volume->Setup(shape, WorldPosition{}, Vector3{});
        volume->SetVolumeKind(kind, nullptr);
        return volume;
    };
    AttachedCollisionObject* hit = make(19);
    AttachedCollisionObject* trigger = make(19);
    AttachedCollisionObject* other = make(6);
    AttachedCollisionObject* pushing = make(1);
    ASSERT_TRUE(c->RegisterAnyHitVolume(hit, nullptr, "hit"));
    ASSERT_TRUE(c->RegisterAnyHitVolume(other, nullptr, "hit"));
    ASSERT_TRUE(c->RegisterAnyHitVolume(trigger, nullptr, "trigger"));
    ASSERT_TRUE(c->RegisterHitVolume(pushing, nullptr, "body"));
    c->hitVolumeGroups[1].triggerForm = 1;

    c->SetHitVolumesActive(false);
    EXPECT_FALSE(hit->IsLayerEnabled(3));
    EXPECT_FALSE(trigger->IsLayerEnabled(3));
    EXPECT_TRUE(other->IsLayerEnabled(3)) << "only shapes of kind 19";
    EXPECT_EQ(c->hitVolumeGroups[0].inactive, 1);
    c->SetHitVolumesActive(true);
    EXPECT_TRUE(hit->IsLayerEnabled(3));
    EXPECT_FALSE(trigger->IsLayerEnabled(3)) << "a trigger is armed, not switched";
    EXPECT_NE(trigger->GetActivationFlags() & AttachedCollisionObject::kPushesWhileDisabled, 0u);
    EXPECT_EQ(c->hitVolumeGroups[0].inactive, 0);

    // A switch bit off in every group takes layer 0 of their volumes off until it is back on.
    c->SetHitVolumeFlag(false, 2);
    EXPECT_FALSE(hit->IsLayerEnabled(0));
    EXPECT_FALSE(pushing->IsLayerEnabled(0));
    c->SetHitVolumeFlag(true, 2);
    EXPECT_TRUE(hit->IsLayerEnabled(0));

    c->SetLinkedVolumeMode(true);
    EXPECT_FALSE(pushing->IsLayerEnabled(4)) << "kind 1 off in the linked mode";
    c->SetLinkedVolumeMode(false);
    EXPECT_TRUE(pushing->IsLayerEnabled(4));

    c->ReleaseHitVolumes();
    for (AttachedCollisionObject* v : {hit, trigger, other, pushing}) {
        v->Release();
    }
}

}  // namespace

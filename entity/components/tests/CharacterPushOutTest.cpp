#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "data/tables/DataTable.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/AnimationComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/RigidBodyComponent.h"
#include "entity/core/StandInComponents.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "gameplay/PartySystem.h"
#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "platform/jobs/JobWorkerPool.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionDetailedHit.h"
#include "physics/MultiPartBody.h"
#include "tools/content/TableWriter.h"

namespace {

using namespace entity_test;

// A volume of the kind, a sphere of radius 0.4 (or a capsule), that the test holds one
// reference of.
AttachedCollisionObject* MakeVolume(int32_t kind, bool sphere = true)
{
    auto* volume = new AttachedCollisionObject;
    ShapeDesc shape;
    if (sphere) {
        shape.SetSphere(0.4f, 255);
    } else {
        shape.SetCapsule(0.3f, 0.9f, 255);
    }
    volume->Setup(shape, WorldPosition{}, Vector3{});
    volume->SetVolumeKind(kind, nullptr);
    return volume;
}

TEST(HitVolumeRegistrationTest, PushingVolumesGoToListAAnyVolumeToListBOneGroupPerName)
{
    CharacterComponent c;
    c.entityId = 5;
    AttachedCollisionObject* pushing = MakeVolume(1);
    AttachedCollisionObject* grouped = MakeVolume(20, false);
    AttachedCollisionObject* sensor = MakeVolume(6);
    HitVolumeDescription description;
    description.hasAlternateRadius = 1;
    description.alternateRadius = 0.7f;

    const std::string sameName = "body";
    EXPECT_TRUE(c.RegisterHitVolume(pushing, &description, "body"));
    EXPECT_TRUE(c.RegisterHitVolume(grouped, nullptr, sameName.c_str())) << "an equal text is the same key";
    EXPECT_TRUE(c.RegisterHitVolume(sensor, nullptr, "sensor")) << "not a pushing kind: only its group";
    EXPECT_TRUE(c.RegisterAnyHitVolume(sensor, nullptr, "sensor"));
    EXPECT_TRUE(c.RegisterAnyHitVolume(nullptr, nullptr, nullptr)) << "a link without a volume";

    EXPECT_EQ(c.hitVolumeLinkCountA, 2u);
    EXPECT_EQ(c.hitVolumeLinkCountB, 2u);
    EXPECT_EQ(c.hitVolumeGroupCount, 3u);
    EXPECT_EQ(c.hitVolumeGroups[0].ownerId, 5u);
    EXPECT_EQ(c.hitVolumeGroups[0].mask, 255u);
    EXPECT_FLOAT_EQ(c.hitVolumeLinksA[0].radius, 0.4f);
    EXPECT_FLOAT_EQ(c.hitVolumeLinksA[0].alternateRadius, 0.7f);
    EXPECT_FLOAT_EQ(c.hitVolumeLinksA[1].radius, 0.0f) << "a capsule has no sphere radius";
    EXPECT_FLOAT_EQ(c.hitVolumeLinksA[1].alternateRadius, -1.0f);
    EXPECT_FLOAT_EQ(c.hitVolumeLinksB[0].radius, 0.0f) << "a sensor sphere does not push";

    // The group's list holds its links in registration order.
    const HitVolumeListNode* head = &c.hitVolumeGroups[0].head;
    EXPECT_EQ(head->next, &c.hitVolumeLinksA[0].node);
    EXPECT_EQ(head->next->next, &c.hitVolumeLinksA[1].node);
    EXPECT_EQ(head->next->next->next, head);

    EXPECT_EQ(pushing->ReferenceCount(), 2);
    EXPECT_EQ(sensor->ReferenceCount(), 2) << "list B only";
    c.ReleaseHitVolumes();
    EXPECT_EQ(pushing->ReferenceCount(), 1);
    EXPECT_EQ(sensor->ReferenceCount(), 1);
    EXPECT_EQ(c.hitVolumeGroupCount + c.hitVolumeLinkCountA + c.hitVolumeLinkCountB, 0u);
    for (AttachedCollisionObject* v : {pushing, grouped, sensor}) {
        v->Release();
    }
}

TEST(HitVolumeRegistrationTest, SpheresWithAnAlternateRadiusSwitchToItAndBack)
{
    CharacterComponent c;
    AttachedCollisionObject* switching = MakeVolume(1);
    AttachedCollisionObject* plain = MakeVolume(20);
    HitVolumeDescription description;
    description.hasAlternateRadius = 1;
    description.alternateRadius = 0.7f;
    ASSERT_TRUE(c.RegisterHitVolume(switching, &description, "a"));
    ASSERT_TRUE(c.RegisterAnyHitVolume(plain, nullptr, "b"));
    c.SetHitVolumeRadiusMode(true);
    EXPECT_FLOAT_EQ(switching->GetShape().params.sphere.radius, 0.7f);
    EXPECT_FLOAT_EQ(plain->GetShape().params.sphere.radius, 0.4f) << "no alternate radius";
    EXPECT_NE(switching->GetFlags() & AttachedCollisionObject::kRebuildPending, 0u);
    c.SetHitVolumeRadiusMode(false);
    EXPECT_FLOAT_EQ(switching->GetShape().params.sphere.radius, 0.4f);

    // Following the animation mode switches only on a change to or from mode 3: a radius set
    // meanwhile by someone else stays while the mode stays.
    struct Step {
        int32_t mode;
        float radiusBefore;
        float radiusAfter;
    } steps[] = {{1, 0.4f, 0.4f}, {3, 0.4f, 0.7f}, {3, 0.5f, 0.5f}, {2, 0.5f, 0.4f}, {0, 0.6f, 0.6f}};
    for (const Step& step : steps) {
        switching->SetRadius(step.radiusBefore);
        c.FollowAnimationModeForHitVolumes(step.mode);
        EXPECT_FLOAT_EQ(switching->GetShape().params.sphere.radius, step.radiusAfter) << "mode " << step.mode;
    }
    c.ReleaseHitVolumes();
    switching->Release();
    plain->Release();
}

TEST(HitVolumeRegistrationTest, TheIdleStepFollowsTheBoundAnimationModeAndNeverReadsTheStandIn)
{
    AttachedCollisionObject* switching = MakeVolume(1);
    HitVolumeDescription description;
    description.hasAlternateRadius = 1;
    description.alternateRadius = 0.7f;
    CharacterTimelinePlayer player;
    player.status = CharacterTimelinePlayer::kIdleVariantsTracked;

    // The plain type-4 stand-in (animation classes not bound) gives no mode: the radii stay.
    StandInComponent<AnimationComponent> standIn;
    CharacterComponent c;
    c.timelinePlayer = &player;
    ASSERT_TRUE(c.RegisterHitVolume(switching, &description, "a"));
    c.FollowAnimationModeForHitVolumes(3);
    c.animation = ComponentAs<AnimationComponent>(&standIn);
    EXPECT_EQ(c.GetBoundAnimation(), nullptr);
    c.UpdateIdleVariant();
    EXPECT_FLOAT_EQ(switching->GetShape().params.sphere.radius, 0.7f);
    EXPECT_EQ(c.hitVolumesAlternate, 1);

    // The real component in its plain mode (1): back to the normal radius, once the player tracks.
    AnimationComponent animation;
    c.animation = &animation;
    EXPECT_EQ(c.GetBoundAnimation(), &animation);
    player.status = 0;
    c.UpdateIdleVariant();
    EXPECT_FLOAT_EQ(switching->GetShape().params.sphere.radius, 0.7f) << "untracked: the step does not run";
    player.status = CharacterTimelinePlayer::kIdleVariantsTracked;
    c.UpdateIdleVariant();
    EXPECT_FLOAT_EQ(switching->GetShape().params.sphere.radius, 0.4f);
    EXPECT_EQ(c.hitVolumesAlternate, 0);
    c.ReleaseHitVolumes();
    switching->Release();
}

TEST(HitVolumeRegistrationTest, AFullListOrA49thNameIsRefusedWithNothingChanged)
{
    CharacterComponent c;
    AttachedCollisionObject* volume = MakeVolume(1);
    for (uint32_t i = 0; i < CharacterComponent::kMaxHitVolumeLinks; ++i) {
        ASSERT_TRUE(c.RegisterHitVolume(volume, nullptr, "one"));
        ASSERT_TRUE(c.RegisterAnyHitVolume(volume, nullptr, "one"));
    }
    const int32_t references = volume->ReferenceCount();
    EXPECT_FALSE(c.RegisterHitVolume(volume, nullptr, "one"));
    EXPECT_FALSE(c.RegisterAnyHitVolume(nullptr, nullptr, "one"));
    EXPECT_EQ(c.hitVolumeLinkCountA, CharacterComponent::kMaxHitVolumeLinks);
    EXPECT_EQ(c.hitVolumeLinkCountB, CharacterComponent::kMaxHitVolumeLinks);
    EXPECT_EQ(volume->ReferenceCount(), references);
    EXPECT_EQ(c.hitVolumeGroupCount, 1u);

    AttachedCollisionObject* sensor = MakeVolume(6);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < CharacterComponent::kMaxHitVolumeGroups; ++i) {
        names.push_back("name" + std::to_string(i));
    }
    for (uint32_t i = 1; i < CharacterComponent::kMaxHitVolumeGroups; ++i) {
        ASSERT_TRUE(c.RegisterHitVolume(sensor, nullptr, names[i].c_str()));
    }
    EXPECT_EQ(c.hitVolumeGroupCount, CharacterComponent::kMaxHitVolumeGroups);
    EXPECT_FALSE(c.RegisterHitVolume(sensor, nullptr, "a 49th name"));
    EXPECT_EQ(c.hitVolumeGroupCount, CharacterComponent::kMaxHitVolumeGroups);
    EXPECT_TRUE(c.RegisterHitVolume(sensor, nullptr, "name5")) << "a known name still registers";
    c.ReleaseHitVolumes();
    EXPECT_EQ(volume->ReferenceCount(), 1);
    volume->Release();
    sensor->Release();
}

// Filled contact sets, as the gathering step leaves them.
class PushOutFromContacts : public ::testing::Test {
protected:
    void TearDown() override
    {
        c.ReleaseVolumeContacts();
        volume->Release();
    }
    void AddSet(std::vector<VolumeContact> contacts, AttachedCollisionObject* from = nullptr)
    {
        VolumeContactSet& set = c.volumeContacts[c.volumeContactCount++];
        set.volume = from != nullptr ? from : volume;
        set.volume->AddRef();
        set.contactCount = contacts.size();
        for (size_t i = 0; i < contacts.size(); ++i) {
            set.contacts[i] = contacts[i];
        }
    }
    static VolumeContact Contact(uint64_t key, Vector3 push, EntityId other = 0, uint8_t character = 0)
    {
        VolumeContact contact;
        contact.bodyKey = key;
        contact.push = push;
        contact.otherId = other;
        contact.valid = 1;
        contact.characterContact = character;
        return contact;
    }
    CharacterComponent c;
    AttachedCollisionObject* volume = MakeVolume(1);
};

TEST_F(PushOutFromContacts, OpposedPushesFromOneBodyGiveHalfTheirClampedSum)
{
    AddSet({Contact(1, {2.0f, 0.0f, 0.0f})});
    AddSet({Contact(1, {-1.0f, 0.0f, 0.0f})});
    c.motionDelta = Vector3{0.0f, 0.0f, 0.0f};
    c.ComputePushOut();
    EXPECT_FLOAT_EQ(c.motionDelta.x, 0.5f);
    EXPECT_EQ(c.volumeContactCount, 0u);
    EXPECT_EQ(volume->ReferenceCount(), 1) << "the sets' volume references are released";
}

TEST_F(PushOutFromContacts, ANinthBodyIsIgnoredAndACharacterThatStandsStillIsStillAPartner)
{
    std::vector<VolumeContact> small;
    for (uint64_t key = 1; key <= 8; ++key) {
        small.push_back(Contact(key, {0.1f, 0.0f, 0.0f}));
    }
    AddSet(small);
    AddSet({Contact(9, {5.0f, 0.0f, 0.0f}), Contact(3, {0.0f, 0.0f, 0.0f}, 44, 1)});
    c.ComputePushOut();
    EXPECT_FLOAT_EQ(c.motionDelta.x, 0.1f) << "the ninth body's long push is not merged";
    ASSERT_EQ(c.pushPartnerCount, 1u);
    EXPECT_EQ(c.pushPartners[0], 44u);
}

TEST_F(PushOutFromContacts, ASwitchedOffVolumePushesOnlyWhenItPushesWhileDisabled)
{
    AttachedCollisionObject* off = MakeVolume(1);
    off->SetLayerEnabled(0, false);
    AddSet({Contact(1, {1.0f, 0.0f, 0.0f})}, off);
    c.ComputePushOut();
    EXPECT_FLOAT_EQ(c.motionDelta.x, 0.0f);

    off->SetActivationFlags(AttachedCollisionObject::kPushesWhileDisabled);
    AddSet({Contact(1, {1.0f, 0.0f, 0.0f})}, off);
    c.ComputePushOut();
    EXPECT_FLOAT_EQ(c.motionDelta.x, 1.0f);
    EXPECT_EQ(off->ReferenceCount(), 1);
    off->Release();
}

TEST_F(PushOutFromContacts, WithoutContactDataNothingRunsAndTheSetsStay)
{
    AddSet({Contact(1, {1.0f, 0.0f, 0.0f})});
    c.noContactData = 1;
    c.pushAccumulatorCount = 1;
    c.pushRecords[0].otherId = 0;
    c.ComputePushOut();
    c.ApplyPushOut();
    EXPECT_FLOAT_EQ(c.motionDelta.x, 0.0f);
    EXPECT_EQ(c.volumeContactCount, 1u);
}

TEST(PushOutGatherTest, GatheringNeedsTheBodyRecordAndNoOffFlag)
{
    AttachedObjectComponent objects;
    auto* proxy = new CharacterProxy;
    objects.SetProxy(proxy);
    proxy->Release();
    AttachedCollisionObject* volume = MakeVolume(1);

    struct Case {
        uint64_t flags;
        bool withObjects;
        bool withProxy;
        uint8_t noContactData;
        const char* why;
    } cases[] = {
        {uint64_t(1) << 31, true, true, 1, "flag bit 31"},
        {uint64_t(1) << 32, true, true, 1, "flag bit 32"},
        {uint64_t(1) << 33, true, true, 1, "flag bit 33"},
        {0, false, false, 1, "no attached objects"},
        {0, true, false, 1, "no body record"},
        {0, true, true, 0, "gathers"},
    };
    for (const Case& k : cases) {
        CharacterComponent c;
        AttachedObjectComponent bare;
        c.flags = k.flags;
        c.attachedObjects = k.withObjects ? (k.withProxy ? &objects : &bare) : nullptr;
        c.RegisterHitVolume(volume, nullptr, "body");
        c.pushAccumulatorCount = 3;
        c.pushPartnerCount = 2;
        c.QueryVolumeContacts();
        EXPECT_EQ(c.noContactData, k.noContactData) << k.why;
        EXPECT_EQ(c.pushAccumulatorCount, k.noContactData != 0 ? 3u : 0u) << k.why;
        EXPECT_EQ(c.pushPartnerCount, k.noContactData != 0 ? 2u : 0u) << k.why;
        EXPECT_EQ(volume->ReferenceCount(), 2) << k.why << ": held only by the link";
    }
    EXPECT_EQ(volume->ReferenceCount(), 1);
    volume->Release();
}

// A battle action controller running one action row.
class RowController final : public BattleActionController {
public:
    const BattleAction* GetActiveAction() const override { return action.row != nullptr ? &action : nullptr; }
    BattleAction action;
};

// Characters on an entity manager with bodies of given masses, push classes from table 621 and
// battle action rows of table 16.
class PushingCharacters : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        extraTables = {621, 660};
        EntityFixture::SetUp();
        TableWriter classes(1);
        classes.AddRow({1}, TableWriter::Record({0, 5, 0, 0, 0}));
        classes.AddRow({2}, TableWriter::Record({0, 5, 16, 1, 1}));  // yields to class 1
        Fill(621, classes);
        TableWriter limits(1);
        // Turning 90 degrees per second; at most 2.0 fast and 45 degrees per second turning.
        limits.AddRow({4}, TableWriter::Record({0, FloatBits(90.0f), FloatBits(2.0f), FloatBits(45.0f)}));
        Fill(660, limits);

        TableWriter actions(1);
        std::vector<uint8_t> sideways(280, 0);
        sideways[276] = 1;
        actions.AddRow({1}, sideways);
        std::vector<uint8_t> axial(280, 0);
        axial[53 * 4] = 1;
        actions.AddRow({2}, axial);
        std::vector<uint8_t> fallback(280, 0);
        fallback[4 * 4] = 1;
        actions.AddRow({3}, fallback);
        actionBytes = actions.Build();
        ASSERT_EQ(actionTable.Build(actionBytes.data(), actionBytes.size()), 0);
    }
    void TearDown() override
    {
        for (CharacterComponent* c : made) {
            c->attachment = nullptr;
            c->state = nullptr;
        }
        actionTable.Release();
        g_partySystem = nullptr;
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }
    // A character; with a body record of the mass unless the mass is negative; without attached
    // objects at all when asked.
    CharacterComponent* Make(float mass, uint32_t pushClass = 1, bool attachedObjects = true)
    {
        if (attachedObjects) {
            declaring.declare = {7, 10, 14};
        } else {
            declaring.declare = {10, 14};
        }
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        if (entity == nullptr || entity->GetCharacterComponent() == nullptr) {
            return nullptr;
        }
        CharacterComponent* c = entity->GetCharacterComponent();
        c->pushClassRowId = pushClass;
        if (attachedObjects && mass >= 0.0f) {
            EXPECT_NE(c->attachedObjects, nullptr);
            auto* proxy = new CharacterProxy;
            proxy->mass = mass;
            c->attachedObjects->SetProxy(proxy);
            proxy->Release();
        }
        made.push_back(c);
        return c;
    }
    static CollisionDetailedHit Hit(CollisionBody* body, Vector3 point, Vector3 shapePosition, Vector3 normal = {})
    {
        CollisionDetailedHit hit;
        hit.body = body;
        hit.point = point;
        hit.shapePosition = shapePosition;
        hit.normal = normal;
        return hit;
    }
    std::vector<CharacterComponent*> made;
    std::vector<uint8_t> actionBytes;
    DataTable actionTable;
};

TEST_F(PushingCharacters, AnOverlapHitBecomesTheContactItsOwnerAllows)
{
    CharacterComponent* self = Make(60.0f);
    CharacterComponent* lighter = Make(20.0f);
    CharacterComponent* yielding = Make(20.0f, 2);
    CharacterComponent* bodiless = Make(-1.0f);
    CharacterComponent* bare = Make(20.0f, 1, false);
    ASSERT_TRUE(self && lighter && yielding && bodiless && bare);

    struct Case {
        EntityId owner;
        bool made;
        Vector3 push;
        uint8_t characterContact;
        const char* why;
    } cases[] = {
        {0, true, {1.0f, 0.0f, -2.0f}, 0, "world geometry: the full horizontal way out"},
        {self->entityId, false, {}, 0, "its own body"},
        {0xBEEF, false, {}, 0, "an entity that is gone"},
        {bare->entityId, false, {}, 0, "no attached objects"},
        {bodiless->entityId, true, {1.0f, 0.0f, -2.0f}, 0, "no body record: not a character contact"},
        {lighter->entityId, true, {0.25f, 0.0f, -0.5f}, 1, "masses 60 and 20: the heavier takes 0.25"},
        {yielding->entityId, true, {1.0f, 0.0f, -2.0f}, 1, "the other's class yields: the whole push"},
    };
    for (const Case& k : cases) {
        CollisionBody body(1);
        body.Owner().entityId = k.owner;
        VolumeContact contact;
        contact.valid = 9;
        const bool made = self->MakeVolumeContact(Hit(&body, {3.0f, 5.0f, 1.0f}, {2.0f, 1.0f, 3.0f}), &contact);
        ASSERT_EQ(made, k.made) << k.why;
        if (!made) {
            EXPECT_EQ(contact.valid, 9) << k.why << ": untouched";
            continue;
        }
        EXPECT_EQ(contact.bodyKey, reinterpret_cast<uintptr_t>(&body)) << k.why;
        EXPECT_EQ(contact.otherId, k.owner) << k.why;
        EXPECT_EQ(contact.valid, 1) << k.why;
        EXPECT_EQ(contact.characterContact, k.characterContact) << k.why;
        EXPECT_FLOAT_EQ(contact.push.x, k.push.x) << k.why;
        EXPECT_FLOAT_EQ(contact.push.y, 0.0f) << k.why;
        EXPECT_FLOAT_EQ(contact.push.z, k.push.z) << k.why;
    }

    // A character that yields to the other is not moved but is in contact.
    CollisionBody body(1);
    body.Owner().entityId = self->entityId;
    VolumeContact contact;
    ASSERT_TRUE(yielding->MakeVolumeContact(Hit(&body, {3.0f, 5.0f, 1.0f}, {2.0f, 1.0f, 3.0f}), &contact));
    EXPECT_EQ(contact.characterContact, 1);
    EXPECT_FLOAT_EQ(contact.push.LengthSquared(), 0.0f);
}

TEST_F(PushingCharacters, ASweepHitSlidesThisCharacterAndPushesTheOtherByTheirShares)
{
    CharacterComponent* self = Make(60.0f);
    CharacterComponent* other = Make(20.0f);
    CharacterComponent* bodiless = Make(-1.0f);
    ASSERT_TRUE(self && other && bodiless);
    CharacterCombatComponent selfSide;
    CharacterCombatComponent otherSide;
    self->attachment = &selfSide;
    other->attachment = &otherSide;
    self->noContactData = 0;

    // Moving 2 along x, touching the other's wall (normal -x) after 1: the rest of 1 is
    // stopped (slide -1) and handed to the other (push +1), by shares 0.25 and 0.75.
    CollisionBody otherBody(1);
    otherBody.Owner().entityId = other->entityId;
    PushMergeGroups groups;
    const Vector3 motion{2.0f, 0.0f, 0.0f};
    ASSERT_TRUE(self->AddSweepHit(Hit(&otherBody, {1.0f, 0.5f, 0.0f}, {}, {-1.0f, 0.3f, 0.0f}), motion, WorldPosition{},
                                  &groups));
    CollisionBody propBody(1);
    propBody.Owner().entityId = bodiless->entityId;
    ASSERT_TRUE(self->AddSweepHit(Hit(&propBody, {1.5f, 0.0f, 0.0f}, {}, {0.0f, 0.0f, 1.0f}), motion, WorldPosition{},
                                  &groups))
        << "a surface along the motion takes nothing off it";
    CollisionBody world(1);
    EXPECT_FALSE(self->AddSweepHit(Hit(&world, {1.0f, 0.0f, 0.0f}, {}, {-1.0f, 0.0f, 0.0f}), motion, WorldPosition{},
                                   &groups))
        << "the world is not swept against";
    ASSERT_EQ(groups.count, 2u);
    EXPECT_FLOAT_EQ(groups.groups[0].self.Resolve().x, -0.25f);
    EXPECT_FLOAT_EQ(groups.groups[0].other.Resolve().x, 0.75f);
    EXPECT_FLOAT_EQ(groups.groups[1].self.Resolve().LengthSquared(), 0.0f);
    EXPECT_FLOAT_EQ(groups.groups[1].other.Resolve().LengthSquared(), 0.0f) << "no body record: no push";
    ASSERT_EQ(self->pushPartnerCount, 1u) << "only characters are partners";

    self->motionDelta = motion;
    self->CollectSweepPushes(groups);
    EXPECT_FLOAT_EQ(self->motionDelta.x, 1.75f);
    ASSERT_EQ(self->pushAccumulatorCount, 2u);
    self->ApplyPushOut();
    EXPECT_FLOAT_EQ(other->motionDelta.x, 0.75f);
    EXPECT_EQ(selfSide.GetLastContactId(), other->entityId);
    EXPECT_EQ(otherSide.GetLastContactId(), self->entityId);
    EXPECT_EQ(otherSide.GetContactCount(), 1u);
}

TEST_F(PushingCharacters, ANinthPushedCharacterGetsNoPushThisFrame)
{
    CharacterComponent* self = Make(60.0f);
    CharacterComponent* ninth = Make(20.0f);
    ASSERT_TRUE(self && ninth);
    for (uint32_t i = 0; i < CharacterComponent::kMaxPushAccumulators; ++i) {
        self->pushRecords[i] = PushRecord{};
        self->pushRecords[i].otherId = 100 + i;
    }
    self->pushAccumulatorCount = CharacterComponent::kMaxPushAccumulators;
    PushMergeGroups groups;
    groups.FindOrAdd(1, ninth->entityId)->other.Add(Vector3{1.0f, 0.0f, 0.0f});
    groups.FindOrAdd(2, 103)->other.Add(Vector3{0.0f, 0.0f, 2.0f});
    self->CollectSweepPushes(groups);
    EXPECT_EQ(self->pushAccumulatorCount, CharacterComponent::kMaxPushAccumulators);
    EXPECT_FLOAT_EQ(self->pushRecords[3].push.Resolve().z, 2.0f) << "a known character still merges";
    self->noContactData = 0;
    self->ApplyPushOut();
    EXPECT_FLOAT_EQ(ninth->motionDelta.LengthSquared(), 0.0f);
}

TEST_F(PushingCharacters, PushesBetweenSidesTurnWithTheRunningBattleAction)
{
    CharacterComponent* self = Make(60.0f);
    CharacterComponent* other = Make(20.0f);
    ASSERT_TRUE(self && other);
    CharacterCombatComponent selfSide;
    CharacterCombatComponent otherSide;
    self->attachment = &selfSide;
    other->attachment = &otherSide;
    CharacterStateComponent selfState;
    CharacterStateComponent otherState;
    selfState.battleActionController.reset(new RowController);
    otherState.battleActionController.reset(new RowController);
    self->state = &selfState;
    other->state = &otherState;
    auto act = [](CharacterStateComponent& state, const DataRow* row) {
        static_cast<RowController*>(state.battleActionController.get())->action.row = row;
    };
    // Both face +z (no rotation).
    const Vector3 push{1.0f, 0.0f, 1.0f};

    act(selfState, actionTable.FindRow(1));
    EXPECT_FALSE(self->IsPushRedirected(other->entityId)) << "one side";
    otherSide.team = 2;
    ASSERT_TRUE(self->IsPushRedirected(other->entityId));
    Vector3 turned = self->RedirectPush(other->entityId, push);
    EXPECT_FLOAT_EQ(turned.x, 1.0f) << "sideways: the forward part goes";
    EXPECT_NEAR(turned.z, 0.0f, 1e-6f);

    act(selfState, actionTable.FindRow(2));
    turned = self->RedirectPush(other->entityId, push);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f) << "axial: only the forward part stays";
    EXPECT_FLOAT_EQ(turned.z, 1.0f);

    act(selfState, nullptr);
    act(otherState, actionTable.FindRow(3));
    EXPECT_FALSE(self->IsPushRedirected(other->entityId)) << "column 4 counts only on the player's side";
    PartySystem party;
    g_partySystem = &party;
    ASSERT_TRUE(party.AddAlly(other->entityId));
    EXPECT_TRUE(self->IsPushRedirected(other->entityId));
    act(otherState, nullptr);
    EXPECT_FALSE(self->IsPushRedirected(other->entityId)) << "no action turns it";
    turned = self->RedirectPush(other->entityId, push);
    EXPECT_FLOAT_EQ(turned.x, 1.0f);
    EXPECT_FLOAT_EQ(turned.z, 1.0f);
    self->state = nullptr;
    other->state = nullptr;
}

// Loose objects with one rigid body each, pushed by a character standing at the origin.
TEST_F(PushingCharacters, ASmallObjectInTheWayStopsAndRollsAwayUnlessItIsAlreadyFast)
{
    TableWriter limitsWriter(1);
    // Turning 90 degrees per second; at most 2.0 fast and 45 degrees per second turning.
    limitsWriter.AddRow({4}, TableWriter::Record({0, FloatBits(90.0f), FloatBits(2.0f), FloatBits(45.0f)}));
    const std::vector<uint8_t> limitsBytes = limitsWriter.Build();
    DataTable limits;
    ASSERT_EQ(limits.Build(limitsBytes.data(), limitsBytes.size()), 0);
    const DataRow* row = limits.FindRow(4);
    ASSERT_NE(row, nullptr);
    const float quarterTurn = 3.1415927f / 2.0f;

    struct Case {
        Vector3 at;
        Vector3 linear;
        Vector3 angular;
        bool pushed;
        Vector3 turn;
        const char* why;
    } cases[] = {
        {{2.0f, 0.0f, 0.0f}, {}, {}, true, {0.0f, 0.0f, quarterTurn}, "to the side: rolls about z"},
        {{0.0f, 5.0f, -3.0f}, {1.0f, 0.0f, 0.0f}, {}, true, {quarterTurn, 0.0f, 0.0f}, "behind and above"},
        {{0.0f, 0.0f, 0.0f}, {}, {}, true, {-quarterTurn, 0.0f, 0.0f}, "in the same spot: the default way"},
        {{2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {}, false, {}, "already as fast as the limit"},
        {{2.0f, 0.0f, 0.0f}, {}, {0.0f, 0.8f, 0.0f}, false, {}, "already turning faster than 45 degrees"},
    };
    for (const Case& k : cases) {
        declaring.declare = {8};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        ASSERT_NE(entity, nullptr);
        entity->SetWorldPosition(WorldPosition{nullptr, k.at});
        auto* object = ComponentAs<RigidBodyComponent>(entity->GetComponent(g_componentTypeIndex<RigidBodyComponent>));
        ASSERT_NE(object, nullptr);
        auto* body = new MultiPartBody;
        body->linearVelocity = k.linear;
        body->angularVelocity = k.angular;
        ASSERT_TRUE(object->AddBody(body));
        body->Release();

        CharacterComponent::PushSmallObject(object, row, WorldPosition{});
        Vector3 linear;
        Vector3 angular;
        object->GetAverageVelocities(&linear, &angular);
        if (!k.pushed) {
            EXPECT_FLOAT_EQ(linear.x, k.linear.x) << k.why;
            EXPECT_FLOAT_EQ(linear.y, k.linear.y) << k.why;
            EXPECT_FLOAT_EQ(angular.y, k.angular.y) << k.why;
            continue;
        }
        EXPECT_FLOAT_EQ(linear.LengthSquared(), 0.0f) << k.why << ": stopped";
        EXPECT_NEAR(angular.x, k.turn.x, 1e-5f) << k.why;
        EXPECT_NEAR(angular.y, k.turn.y, 1e-5f) << k.why;
        EXPECT_NEAR(angular.z, k.turn.z, 1e-5f) << k.why;
    }
    limits.Release();
}

TEST(RigidBodyComponentTest, AverageVelocitiesOfTheBodiesAndZeroWithout)
{
    RigidBodyComponent object;
    Vector3 linear{1.0f, 1.0f, 1.0f};
    Vector3 angular{1.0f, 1.0f, 1.0f};
    object.GetAverageVelocities(&linear, &angular);
    EXPECT_FLOAT_EQ(linear.LengthSquared() + angular.LengthSquared(), 0.0f);
    auto* a = new MultiPartBody;
    auto* b = new MultiPartBody;
    a->linearVelocity = Vector3{2.0f, 0.0f, 0.0f};
    b->angularVelocity = Vector3{0.0f, 4.0f, 0.0f};
    ASSERT_TRUE(object.AddBody(a));
    ASSERT_TRUE(object.AddBody(b));
    object.GetAverageVelocities(&linear, &angular);
    EXPECT_FLOAT_EQ(linear.x, 1.0f);
    EXPECT_FLOAT_EQ(angular.y, 2.0f);
    object.RemoveAllBodies();
    EXPECT_EQ(a->ReferenceCount(), 1);
    a->Release();
    b->Release();
}

TEST(RigidBodyComponentTest, VelocitiesWrittenFromSeveralThreadsAreNeverReadTorn)
{
    // Two workers push the same object with different velocities while a third reads them: every
    // read sees one whole write, never parts of two.
    RigidBodyComponent object;
    auto* body = new MultiPartBody;
    ASSERT_TRUE(object.AddBody(body));
    std::atomic<bool> stop{false};
    auto writer = [&](float v) {
        while (!stop.load(std::memory_order_relaxed)) {
            object.SetVelocities(Vector3{v, v, v}, Vector3{v, v, v});
        }
    };
    std::thread first(writer, 1.0f);
    std::thread second(writer, 2.0f);
    uint32_t torn = 0;
    for (int i = 0; i < 500000; ++i) {
        Vector3 linear;
        Vector3 angular;
        object.GetAverageVelocities(&linear, &angular);
        const float v = linear.x;
        if (linear.y != v || linear.z != v || angular.x != v || angular.y != v || angular.z != v) {
            ++torn;
        }
    }
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(torn, 0u);
    object.RemoveAllBodies();
    body->Release();
}

// The same characters with a physics world behind the collision queries: bodies (unit boxes)
// on the push-out layer, owned by the world (entity id 0) or by another character.
class PushingCharactersInAWorld : public PushingCharacters {
protected:
    void SetUp() override
    {
        PushingCharacters::SetUp();
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        queries = CreateWorldObject<CollisionQueryManager>();
        ASSERT_NE(queries, nullptr);
        ASSERT_TRUE(queries->Initialize());
        g_collisionQueryManager = queries;
        PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});
    }
    void TearDown() override
    {
        g_collisionQueryManager = nullptr;
        if (queries != nullptr) {
            queries->Shutdown();
            DestroyWorldObject(queries);
        }
        StopPhysics();
        pool.Stop();
        for (CharacterComponent* c : made) {
            c->ReleaseVolumeContacts();
            c->ReleaseHitVolumes();
        }
        PushingCharacters::TearDown();
    }
    // A unit box centred at (x, 0, z) on the push-out layer (world 1), owned by `owner`'s body.
    CollisionBody* AddBox(float x, float z, EntityId owner)
    {
        bodies.push_back(std::make_unique<CollisionBody>(2));
        bodies.back()->Owner().entityId = owner;
        PhysicsWorldWriteAccess access(1);
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        box->SetUserData(MakeShapeUserData(0, kPushOutWord));
        kit::BodyDesc d;
        d.shape = box;
        d.userData = reinterpret_cast<uintptr_t>(bodies.back().get());
        d.position[0] = x;
        d.position[2] = z;
        access.GetWriter()->CreateBody(d, true);
        box->RemoveReference();
        return bodies.back().get();
    }
    // A pushing volume of radius 0.5 at the origin, registered with the character.
    void GiveSphere(CharacterComponent* c, int32_t kind = 1)
    {
        AttachedCollisionObject* volume = MakeVolume(kind);
        ShapeDesc sphere;
        sphere.SetSphere(0.5f, 255);
        volume->Setup(sphere, WorldPosition{}, Vector3{});
        ASSERT_TRUE(c->RegisterHitVolume(volume, nullptr, "body"));
        volume->Release();
    }
    static constexpr uint32_t kPushOutWord = 0x20;  // layer 17 of the query layers, in world 1
    static constexpr uint32_t kSmallObjectWord = 0x1000000;  // layer 10, in world 0
    JobWorkerPool pool;
    CollisionQueryManager* queries = nullptr;
    std::vector<std::unique_ptr<CollisionBody>> bodies;
};

TEST_F(PushingCharactersInAWorld, OverlapsGiveTheWayOutOfEachTouchedBody)
{
    CharacterComponent* self = Make(60.0f);
    CharacterComponent* other = Make(20.0f);
    ASSERT_TRUE(self && other);
    GiveSphere(self);
    // The sphere (radius 0.5 at the origin) reaches 0.2 into a box of the other's to the +x side
    // and 0.2 into a world box on the -z side; a box far away is not touched.
    CollisionBody* theirs = AddBox(0.8f, 0.0f, other->entityId);
    CollisionBody* wall = AddBox(0.0f, -0.8f, 0);
    AddBox(5.0f, 5.0f, 0);

    self->QueryVolumeContacts();
    ASSERT_EQ(self->noContactData, 0);
    ASSERT_EQ(self->volumeContactCount, 1u);
    const VolumeContactSet& set = self->volumeContacts[0];
    ASSERT_EQ(set.contactCount, 2u);
    for (uint64_t i = 0; i < set.contactCount; ++i) {
        const VolumeContact& contact = set.contacts[i];
        EXPECT_FLOAT_EQ(contact.push.y, 0.0f);
        if (contact.bodyKey == reinterpret_cast<uintptr_t>(theirs)) {
            EXPECT_EQ(contact.otherId, other->entityId);
            EXPECT_EQ(contact.characterContact, 1);
            EXPECT_NEAR(contact.push.x, -0.2f * 0.25f, 1e-3f) << "away from the other, by the heavier's share";
            EXPECT_NEAR(contact.push.z, 0.0f, 1e-3f);
        } else {
            EXPECT_EQ(contact.bodyKey, reinterpret_cast<uintptr_t>(wall));
            EXPECT_EQ(contact.otherId, 0u);
            EXPECT_NEAR(contact.push.z, 0.2f, 1e-3f) << "the whole way out of the world";
            EXPECT_NEAR(contact.push.x, 0.0f, 1e-3f);
        }
    }

    // Out of both at once; the other is a partner, told of the contact when applied.
    CharacterCombatComponent selfSide;
    CharacterCombatComponent otherSide;
    self->attachment = &selfSide;
    other->attachment = &otherSide;
    self->ComputePushOut();
    EXPECT_EQ(self->volumeContactCount, 0u);
    EXPECT_LT(self->motionDelta.x, 0.0f);
    EXPECT_GT(self->motionDelta.z, 0.0f);
    ASSERT_EQ(self->pushPartnerCount, 1u);
    self->ApplyPushOut();
    EXPECT_EQ(otherSide.GetLastContactId(), self->entityId);
}

TEST_F(PushingCharactersInAWorld, APendingMoveSlidesAlongTheOtherAndPushesIt)
{
    CharacterComponent* self = Make(60.0f);
    CharacterComponent* other = Make(20.0f);
    ASSERT_TRUE(self && other);
    GiveSphere(self);
    // Moving 2 along +x: the sphere meets the other's box (its face at x = 1.5) after 1.0,
    // the contact point lying 1.5 along; the rest, 0.5, is stopped by the heavier's share
    // 0.25 and handed to the other by its share 0.75.
    AddBox(2.0f, 0.0f, other->entityId);
    AddBox(0.0f, 3.0f, 0);  // the world is not swept against
    self->QueryVolumeContacts();
    ASSERT_EQ(self->volumeContactCount, 0u) << "nothing overlaps yet";
    self->motionDelta = Vector3{2.0f, 0.0f, 0.0f};
    self->ComputePushOut();
    EXPECT_NEAR(self->motionDelta.x, 2.0f - 0.5f * 0.25f, 2e-3f);
    EXPECT_NEAR(self->motionDelta.z, 0.0f, 1e-4f);
    ASSERT_EQ(self->pushAccumulatorCount, 1u);
    ASSERT_EQ(self->pushPartnerCount, 1u);
    self->ApplyPushOut();
    EXPECT_NEAR(other->motionDelta.x, 0.5f * 0.75f, 2e-3f);

    // Without a pending move after the overlaps the sweep does not run.
    self->QueryVolumeContacts();
    self->motionDelta = Vector3{};
    self->ComputePushOut();
    EXPECT_EQ(self->pushAccumulatorCount, 0u);
}

TEST_F(PushingCharactersInAWorld, OnlySphereAndCapsuleVolumesSweep)
{
    CharacterComponent* self = Make(60.0f);
    CharacterComponent* other = Make(20.0f);
    ASSERT_TRUE(self && other);
    AttachedCollisionObject* box = MakeVolume(1);
    const float half[3] = {0.5f, 0.5f, 0.5f};
    ShapeDesc boxShape;
    boxShape.SetBox(half, 255);
    box->Setup(boxShape, WorldPosition{}, Vector3{});
    ASSERT_TRUE(self->RegisterHitVolume(box, nullptr, "box"));
    box->Release();
    AddBox(2.0f, 0.0f, other->entityId);
    self->QueryVolumeContacts();
    self->motionDelta = Vector3{2.0f, 0.0f, 0.0f};
    self->ComputePushOut();
    EXPECT_FLOAT_EQ(self->motionDelta.x, 2.0f) << "a box volume is not swept";
    EXPECT_EQ(self->pushAccumulatorCount, 0u);
}

TEST_F(PushingCharactersInAWorld, ACapsuleVolumeSweepsAlongItsTurnedAxis)
{
    // An upright capsule (radius 0.3, axis 0.5 either way) moving 2 along +x meets the other's
    // box (its face at x = 1.5) after 1.2, the contact point lying 1.5 along; the rest, 0.5, is
    // stopped by the heavier's share 0.25 and handed to the other by its share 0.75.
    struct Case {
        Vector3 rotation;
        float boxZ;
        bool hits;
        const char* why;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.0f, true, "upright, straight into the box"},
        {{0.0f, 0.0f, 0.0f}, 0.9f, false, "upright, passing beside the box"},
        {{1.5707964f, 0.0f, 0.0f}, 0.9f, true, "laid along z, its side meets the box beside"},
    };
    float lane = 0.0f;  // each case in its own lane, far from the others' boxes
    for (const Case& k : cases) {
        CharacterComponent* self = Make(60.0f);
        CharacterComponent* other = Make(20.0f);
        ASSERT_TRUE(self && other);
        AttachedCollisionObject* capsule = MakeVolume(1);
        ShapeDesc shape;
        shape.SetCapsule(0.3f, 0.5f, 255);
        capsule->Setup(shape, WorldPosition{nullptr, Vector3{0.0f, 0.0f, lane}}, k.rotation);
        ASSERT_TRUE(self->RegisterHitVolume(capsule, nullptr, "body"));
        capsule->Release();
        AddBox(2.0f, lane + k.boxZ, other->entityId);
        self->QueryVolumeContacts();
        ASSERT_EQ(self->volumeContactCount, 0u) << k.why;
        self->motionDelta = Vector3{2.0f, 0.0f, 0.0f};
        self->ComputePushOut();
        if (k.hits) {
            ASSERT_EQ(self->pushAccumulatorCount, 1u) << k.why;
            self->ApplyPushOut();
            if (k.rotation.x == 0.0f) {
                EXPECT_NEAR(self->motionDelta.x, 2.0f - 0.5f * 0.25f, 5e-3f) << k.why;
                EXPECT_NEAR(other->motionDelta.x, 0.5f * 0.75f, 5e-3f) << k.why;
            } else {
                // A side lying on the box's face touches it along a line: held back and pushing.
                EXPECT_LT(self->motionDelta.x, 2.0f - 0.1f) << k.why;
                EXPECT_GT(other->motionDelta.x, 0.3f) << k.why;
            }
        } else {
            EXPECT_FLOAT_EQ(self->motionDelta.x, 2.0f) << k.why;
            EXPECT_EQ(self->pushAccumulatorCount, 0u) << k.why;
        }
        lane += 20.0f;
    }
}

TEST_F(PushingCharactersInAWorld, AMovingCharacterRollsTheLooseObjectsItsBodyOverlaps)
{
    CharacterComponent* self = Make(60.0f);
    ASSERT_TRUE(self && self->body);
    CharacterProxy* proxy = self->attachedObjects->GetProxy();
    proxy->shape.SetCapsule(0.4f, 0.5f, 255);
    proxy->position = WorldPosition{nullptr, Vector3{0.0f, 0.9f, 0.0f}};

    // A loose object (unit box on the small-object layer, world 0) touching the capsule from +x,
    // and one whose row has no limits.
    auto makeObject = [&](float x, uint32_t row) {
        declaring.declare = {8};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        entity->SetWorldPosition(WorldPosition{nullptr, Vector3{x, 0.5f, 0.0f}});
        auto* object = ComponentAs<RigidBodyComponent>(entity->GetComponent(g_componentTypeIndex<RigidBodyComponent>));
        object->rowId = row;
        auto* rigid = new MultiPartBody;
        rigid->Owner().entityId = entity->GetId();
        object->AddBody(rigid);
        rigid->Release();
        PhysicsWorldWriteAccess access(0);
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        box->SetUserData(MakeShapeUserData(0, kSmallObjectWord));
        kit::BodyDesc d;
        d.shape = box;
        d.userData = reinterpret_cast<uintptr_t>(rigid);
        d.position[0] = x;
        d.position[1] = 0.5f;
        access.GetWriter()->CreateBody(d, true);
        box->RemoveReference();
        return object;
    };
    RigidBodyComponent* rolled = makeObject(0.8f, 4);
    RigidBodyComponent* unlisted = makeObject(-0.8f, 9);
    Vector3 linear;
    Vector3 angular;

    struct Case {
        bool flag;
        bool moved;
        bool pushed;
        const char* why;
    } cases[] = {
        {false, true, false, "without flag bit 45"},
        {true, false, false, "a body that did not move"},
        {true, true, true, "moving with flag bit 45"},
    };
    for (const Case& k : cases) {
        self->flags = k.flag ? CharacterComponent::kPushesSmallObjects : 0;
        self->body->displacement = k.moved ? Vector3{0.1f, 0.0f, 0.0f} : Vector3{};
        rolled->SetVelocities(Vector3{0.5f, 0.0f, 0.0f}, Vector3{});
        self->PushSmallObjects();
        rolled->GetAverageVelocities(&linear, &angular);
        EXPECT_FLOAT_EQ(linear.x, k.pushed ? 0.0f : 0.5f) << k.why;
        EXPECT_NEAR(angular.z, k.pushed ? 3.1415927f / 2.0f : 0.0f, 1e-5f) << k.why;
    }
    unlisted->GetAverageVelocities(&linear, &angular);
    EXPECT_FLOAT_EQ(angular.LengthSquared(), 0.0f) << "no limits row: left alone";
}

}  // namespace

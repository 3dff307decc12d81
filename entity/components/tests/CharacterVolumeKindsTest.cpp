// What a character makes of the volumes of its body shapes that the character side uses: the
// switch of a hit-volume group that a kind-20 record gives, the modifier set of a watching
// (kind-6) volume, the combat component's kind-17 volumes and its part lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity/character/BodyLayerSwitchComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterModelComponentClasses.h"
#include "entity/character/CollisionPartEntry.h"
#include "entity/components/CharacterAttachedObjectLinks.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/BodyShapeData.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/VolumeSensorComponent.h"
#include "entity/core/VolumeTargetPoint.h"
#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionQueryManager.h"
#include "physics/TriggerVolume.h"
#include "physics/TriggerVolumeSystem.h"
#include "tools/content/BodyShapeWriter.h"

namespace {

using namespace entity_test;

constexpr int32_t kCombatType = 31;

class CharacterVolumeKinds : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        if (modelClasses) {
            RegisterCharacterModelComponentClasses();
        }
        g_targetPointManager = CreateWorldObject<TargetPointManager>();
        EntityFixture::SetUp();
        ASSERT_TRUE(queries.InitializePools());
        g_collisionQueryManager = &queries;
        ASSERT_TRUE(triggers.Initialize());
        g_triggerVolumeSystem = &triggers;
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        EXPECT_EQ(g_targetPointManager->GetActiveCount(), 0u) << "every target point went with its holder";
        DestroyWorldObject(g_targetPointManager);
        queries.DrainReleaseQueue();
        EXPECT_EQ(triggers.GetVolumeCount(), 0u) << "every sensor went with its entity";
        g_triggerVolumeSystem = nullptr;
        triggers.Shutdown();
        g_collisionQueryManager = nullptr;
        queries.Shutdown();
        for (uint32_t row : {0u, 4u, 9u, 12u, 13u, 30u, 34u, 35u, 36u}) {
            BindComponentClass(row, nullptr);
        }
    }

    Entity* CreateCharacter(uint32_t originId = (1u << 24) | kCharacterRow)
    {
        EntityCreateInfo request;
        request.originId = originId;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        Entity* entity = manager->CreateEntityNow(request);
        if (entity != nullptr && !entity->HasFlag(kEntityActive)) {
            entity->Activate();
        }
        return entity;
    }

    void Build(Entity* entity, const BodyShapeWriter& writer)
    {
        blocks.push_back(writer.Build());
        AttachedObjectComponent* attached = entity->Get<AttachedObjectComponent>();
        ASSERT_NE(attached, nullptr);
        attached->SetVariantRow(nullptr);  // no extra volumes: one volume per record
        ASSERT_TRUE(attached->BuildVolumesFromData(blocks.back().data(), blocks.back().size()));
    }

    AttachedCollisionObject* Named(Entity* entity, const char* name, uint32_t index = 0)
    {
        AttachedCollisionObject* found[4] = {};
        const uint32_t count = entity->Get<AttachedObjectComponent>()->FindEntriesByName(name, found, 4);
        return index < count ? found[index] : nullptr;
    }

    CollisionQueryManager queries;
    TriggerVolumeSystem triggers;
    std::vector<std::vector<uint8_t>> blocks;
    // With the character model subsystem's classes (combat, body layer switch) bound.
    bool modelClasses = false;
};

class CharacterPartKinds : public CharacterVolumeKinds {
protected:
    CharacterPartKinds() { modelClasses = true; }
};

TEST_F(CharacterVolumeKinds, AGroupRecordSwitchesItsNamesGroupByItsLayerByte)
{
    Entity* entity = CreateCharacter();
    ASSERT_NE(entity, nullptr);
    CharacterComponent* character = entity->GetCharacterComponent();
    ASSERT_NE(character, nullptr);
    BodyShapeWriter writer;
    writer.Add(1, BodyShapeBlock::kCapsule, 0.2f, 0.4f, "arm", "arm");
    writer.Add(20, BodyShapeBlock::kSphere, 0.3f, 0.0f, "arm", "hand").subEntries = {
        BodyShapeWriter::SubEntry(0, 20).Int(12, 7).Byte(16, 0)};
    writer.Add(20, BodyShapeBlock::kSphere, 0.3f, 0.0f, "leg", "foot").subEntries = {
        BodyShapeWriter::SubEntry(0, 20).Int(12, 8).Byte(16, 1)};
    Build(entity, writer);

    HitVolumeGroup* arm = FindHitVolumeGroup(character->hitVolumeGroups, character->hitVolumeGroupCount, "arm");
    HitVolumeGroup* leg = FindHitVolumeGroup(character->hitVolumeGroups, character->hitVolumeGroupCount, "leg");
    ASSERT_TRUE(arm != nullptr && leg != nullptr);
    EXPECT_EQ(arm->mask, 255u & ~2u);
    EXPECT_EQ(leg->mask, 255u);
    AttachedCollisionObject* armHit = Named(entity, "arm", 0);
    AttachedCollisionObject* armGroup = Named(entity, "arm", 1);
    ASSERT_TRUE(armHit != nullptr && armGroup != nullptr);
    EXPECT_EQ(armHit->GetVolumeKind(), 1);
    EXPECT_FALSE(armHit->IsLayerEnabled(0)) << "the group's switch took the whole group off";
    EXPECT_FALSE(armGroup->IsLayerEnabled(0));
    EXPECT_EQ(armGroup->GetValue(), 7);
    EXPECT_TRUE(Named(entity, "leg")->IsLayerEnabled(0));

    // Turning the switch on again brings every volume of the group back; other bits and
    // switches past 7 change nothing more.
    arm->SetMaskBit(true, 1);
    EXPECT_TRUE(armHit->IsLayerEnabled(0));
    EXPECT_TRUE(armGroup->IsLayerEnabled(0));
    arm->SetMaskBit(false, 8);
    EXPECT_EQ(arm->mask, 255u);
    arm->SetMaskBit(false, 6);
    arm->SetMaskBit(false, 3);
    EXPECT_FALSE(armHit->IsLayerEnabled(0));
    arm->SetMaskBit(true, 6);
    EXPECT_FALSE(armHit->IsLayerEnabled(0)) << "one switch is still off";
    arm->SetMaskBit(true, 3);
    EXPECT_TRUE(armHit->IsLayerEnabled(0));
}

TEST_F(CharacterVolumeKinds, AWatchingVolumeBecomesTheCharactersModifierSet)
{
    Entity* entity = CreateCharacter();
    ASSERT_NE(entity, nullptr);
    CharacterComponent* character = entity->GetCharacterComponent();
    VolumeSensorComponent* sensors = entity->Get<VolumeSensorComponent>();
    ASSERT_TRUE(character != nullptr && sensors != nullptr);
    BodyShapeWriter writer;
    writer.Add(6, BodyShapeBlock::kSphere, 1.0f, 0.0f, "sense", "head");
    Build(entity, writer);

    ASSERT_EQ(sensors->GetSensorCount(), 1u);
    TriggerVolume* sensor = sensors->GetSensor(0);
    EXPECT_EQ(character->slotValueListener.GetModifierSet(), sensor);
    ASSERT_EQ(sensor->GetListenerCount(), 1u);
    EXPECT_EQ(sensor->GetWatchedObject(), Named(entity, "sense"));

    // A source of kind 16 with value 42 comes and goes.
    TriggerEntry entry;
    entry.keyA = 3;
    entry.parameter1 = 16;
    entry.parameter3 = 42;
    sensor->BeginEntries();
    ASSERT_TRUE(sensor->AppendEntry(entry));
    sensor->GetListener(0)->OnEntered(entry);
    EXPECT_EQ(character->modifierValue16, 42u);
    sensor->Clear();  // reports its current entries left
    EXPECT_EQ(character->modifierValue16, 0u);

    // Destroying the entity lets both holders go: the sensor goes with its last reference.
    manager->DestroyEntityNow(entity);
    EXPECT_EQ(triggers.GetVolumeCount(), 0u);
}

TEST_F(CharacterVolumeKinds, CombatVolumesPointAtTheirRecord)
{
    declaring.declare = {kCombatType};
    Entity* fighter = CreateCharacter();
    ASSERT_NE(fighter, nullptr);
    ASSERT_NE(fighter->Get<CharacterCombatComponent>(), nullptr);
    BodyShapeWriter writer;
    writer.Add(17, BodyShapeBlock::kBox, 0.5f, 0.5f, "blade", "hand");
    Build(fighter, writer);
    AttachedCollisionObject* blade = Named(fighter, "blade");
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(blade->GetVolumeKind(), 17);
    EXPECT_EQ(blade->Owner().linkTarget, blocks.back().data() + BodyShapeWriter::RecordOffset(0));

    declaring.declare = {};
    Entity* plain = CreateCharacter();
    ASSERT_NE(plain, nullptr);
    Build(plain, writer);
    EXPECT_EQ(Named(plain, "blade")->Owner().linkTarget, nullptr) << "no combat component: no user";
}

TEST_F(CharacterPartKinds, PartKindsFillTheCombatComponentsPartLists)
{
    Entity* fighter = CreateCharacter();
    ASSERT_NE(fighter, nullptr);
    CharacterCombatComponent* combat = fighter->Get<CharacterCombatComponent>();
    ASSERT_NE(combat, nullptr);
    BodyShapeWriter writer;
    // A hurt part takes its values from its last type-2 sub-entry; a zero byte 24 keeps it hidden.
    BodyShapeWriter::Record& hurt = writer.Add(8, BodyShapeBlock::kSphere, 0.2f, 0.0f, "hurt", "spine");
    hurt.subEntries.push_back(BodyShapeWriter::SubEntry(2, 0).Float(20, 9.0f));
    hurt.subEntries.push_back(
        BodyShapeWriter::SubEntry(2, 0).Float(20, 2.5f).Float(12, 1.5f).Int(16, 7).Byte(24, 0));
    writer.Add(13, BodyShapeBlock::kSphere, 0.2f, 0.0f, "stance").subEntries[0].Int(12, 90).Int(16, 45);
    writer.Add(27, BodyShapeBlock::kSphere, 0.2f, 0.0f, "toggle");
    writer.Add(28, BodyShapeBlock::kSphere, 0.2f, 0.0f, "alternative");
    writer.Add(28, BodyShapeBlock::kSphere, 0.2f, 0.0f);
    writer.Add(29, BodyShapeBlock::kSphere, 0.2f, 0.0f, "stomp");
    writer.Add(30, BodyShapeBlock::kSphere, 0.2f, 0.0f, "secondary");
    writer.Add(33, BodyShapeBlock::kSphere, 0.2f, 0.0f, "aim");
    Build(fighter, writer);

    const auto layer0On = [](const CollisionPartEntry& entry) { return (entry.object->GetDisabledLayers() & 1u) == 0; };
    const auto userIs = [](const CollisionPartEntry& entry, int32_t kind) {
        return entry.object->GetVolumeKind() == kind && entry.object->Owner().linkTarget == &entry;
    };
    ASSERT_EQ(combat->primaryParts.count, 1u);
    const CollisionPartEntry& primary = combat->primaryParts.entries[0];
    EXPECT_EQ(primary.kind, CharacterAttachedObjectLinks::kPrimaryPartType);
    EXPECT_FLOAT_EQ(primary.valueA, 2.5f);
    EXPECT_FLOAT_EQ(primary.valueB, 1.5f);
    EXPECT_EQ(primary.variant, 7u);
    EXPECT_NE(primary.hideReasons & (1u << CollisionPartEntry::kReasonNamedSwitch), 0u);
    EXPECT_FALSE(layer0On(primary));
    EXPECT_TRUE(userIs(primary, 8));

    ASSERT_EQ(combat->specialParts.count, 5u);
    const CollisionPartEntry* special = combat->specialParts.entries;
    EXPECT_EQ(special[0].kind, CollisionPartEntry::kStance);
    EXPECT_NEAR(special[0].valueA, 1.5707964f, 1e-6f);
    EXPECT_NEAR(special[0].valueB, 0.7853982f, 1e-6f);
    EXPECT_TRUE(userIs(special[0], CollisionPartEntry::kOwnerKind));
    EXPECT_EQ(special[1].kind, CollisionPartEntry::kToggle);
    EXPECT_TRUE(layer0On(special[1]));
    EXPECT_TRUE(combat->IsTogglePartOn());
    EXPECT_EQ(special[2].kind, CollisionPartEntry::kNamedAlternative);
    EXPECT_FALSE(layer0On(special[2])) << "a named alternative waits to be selected";
    EXPECT_TRUE(layer0On(special[3])) << "the unnamed alternative starts on";
    EXPECT_TRUE(userIs(special[3], 28));
    EXPECT_EQ(special[4].kind, CollisionPartEntry::kStomp);
    EXPECT_TRUE(userIs(special[4], 29));

    ASSERT_EQ(combat->secondaryParts.count, 1u);
    EXPECT_EQ(combat->secondaryParts.entries[0].kind, CharacterAttachedObjectLinks::kSecondaryPartType);
    EXPECT_TRUE(layer0On(combat->secondaryParts.entries[0]));
    ASSERT_EQ(combat->aimParts.count, 1u);
    EXPECT_EQ(combat->aimParts.entries[0].kind, CollisionPartEntry::kAim);
    EXPECT_TRUE(userIs(combat->aimParts.entries[0], 33));
}

TEST_F(CharacterPartKinds, AFullPartListLeavesTheVolumeUnregistered)
{
    Entity* fighter = CreateCharacter();
    ASSERT_NE(fighter, nullptr);
    CharacterCombatComponent* combat = fighter->Get<CharacterCombatComponent>();
    ASSERT_NE(combat, nullptr);
    BodyShapeWriter writer;
    for (uint32_t i = 0; i < 33; ++i)
        writer.Add(33, BodyShapeBlock::kSphere, 0.2f, 0.0f, "aim" + std::to_string(i));
    Build(fighter, writer);
    EXPECT_EQ(combat->aimParts.count, 32u);
    AttachedCollisionObject* last = Named(fighter, "aim32");
    ASSERT_NE(last, nullptr) << "the volume is still made";
    EXPECT_EQ(last->Owner().linkTarget, nullptr);
    for (const CollisionPartEntry& entry : combat->aimParts)
        EXPECT_NE(entry.object, last);
}

TEST_F(CharacterPartKinds, ABodyVolumeIsKeptAndObjectsSwitchItsLayer13)
{
    BodyShapeWriter writer;
    writer.Add(25, BodyShapeBlock::kCapsule, 0.3f, 0.6f, "body", "spine");
    // A character (combat side, no layer switch) and an object (a layer switch, no combat side).
    for (const uint32_t origin : {(1u << 24) | kCharacterRow, (2u << 24) | kModelRow}) {
        Entity* entity = CreateCharacter(origin);
        ASSERT_NE(entity, nullptr);
        const bool object = origin >> 24 == 2;
        EXPECT_EQ(entity->Get<CharacterCombatComponent>() != nullptr, !object);
        Build(entity, writer);
        const CharacterComponent* character = entity->Get<CharacterComponent>();
        ASSERT_NE(character, nullptr);
        AttachedCollisionObject* body = Named(entity, "body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(character->bodyVolume, body);
        EXPECT_FLOAT_EQ(character->bodyVolumeRadius, 0.3f);
        EXPECT_FLOAT_EQ(character->bodyVolumeHalfHeight, 0.6f);
        if (object) {
            BodyLayerSwitchComponent* layers = entity->Get<BodyLayerSwitchComponent>();
            ASSERT_NE(layers, nullptr);
            EXPECT_EQ(layers->GetBodyCount(), 1u);
        }
        manager->DestroyEntityNow(entity);
    }
}

TEST_F(CharacterPartKinds, TargetVolumesCarryTheCombatSidesPointsAndThePointsFollowThem)
{
    Entity* fighter = CreateCharacter();
    ASSERT_NE(fighter, nullptr);
    CharacterCombatComponent* combat = fighter->Get<CharacterCombatComponent>();
    ASSERT_NE(combat, nullptr);
    BodyShapeWriter writer;
    // A listed point takes its values from the record's last type-5 sub-entry.
    BodyShapeWriter::Record& weak = writer.Add(11, BodyShapeBlock::kSphere, 0.2f, 0.0f, "weak", "head");
    weak.subEntries.push_back(BodyShapeWriter::SubEntry(5, 0).Int(12, 7).Byte(16, 1).Float(20, 9.0f));
    weak.subEntries.push_back(
        BodyShapeWriter::SubEntry(5, 0).Int(12, 1131).Byte(16, 0).Byte(17, 1).Float(20, 0.75f));
    writer.Add(11, BodyShapeBlock::kSphere, 0.2f, 0.0f, "plain", "spine");
    writer.Add(12, BodyShapeBlock::kCapsule, 0.4f, 0.8f, "body", "spine");
    Build(fighter, writer);

    struct Expected {
        const char* volume;
        TargetPoint* point;
        int32_t kind;
        uint32_t index;
        float radius;
        bool stateBit0;
        bool blocked;
    };
    ASSERT_EQ(combat->GetTargetPointCount(), 2u);
    const Expected cases[] = {
        {"weak", combat->GetTargetPoint(0), kListedTargetVolumeKind, 1131, 0.75f, false, false},
        {"plain", combat->GetTargetPoint(1), kListedTargetVolumeKind, 0, 0.0f, true, false},
        {"body", combat->GetOwnBodyPoint(), kBodyTargetVolumeKind, 0, 0.4f, true, false},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.volume);
        AttachedCollisionObject* volume = Named(fighter, c.volume);
        ASSERT_TRUE(volume != nullptr && c.point != nullptr);
        EXPECT_EQ(volume->GetVolumeKind(), c.kind);
        EXPECT_EQ(volume->Owner().linkTarget, c.point) << "the volume's user is its point";
        EXPECT_EQ(c.point->GetKind(), TargetPoint::kAttachedObject);
        EXPECT_EQ(c.point->GetEntity(), fighter->GetId());
        EXPECT_EQ(c.point->GetSourceKey(), volume);
        EXPECT_EQ(c.point->GetPointIndex(), c.index);
        EXPECT_FLOAT_EQ(c.point->GetRadius(), c.radius);
        EXPECT_EQ((c.point->GetState() & TargetPoint::kStateUnbound) != 0, c.stateBit0);
        EXPECT_EQ((c.point->GetBlockingFlags() & 1u) != 0, c.blocked);

        // The point follows the volume's place; a listed point keeps its record's radius.
        WorldPosition moved;
        moved.local = Vector3{1.0f, 2.0f, 3.0f};
        volume->SetTransform(moved, Vector3{});
        ASSERT_TRUE(c.point->Refresh());
        EXPECT_EQ(c.point->GetPosition().local.y, 2.0f);
        EXPECT_FLOAT_EQ(c.point->GetRadius(), c.radius);
    }
    EXPECT_STREQ(combat->GetTargetPoint(0)->GetPointName(), "weak");
    EXPECT_EQ(combat->GetOwnBodyPoint()->GetPointName(), nullptr);

    // Once its volume has gone the point has nothing to follow.
    TargetPoint* body = combat->GetOwnBodyPoint();
    fighter->Get<AttachedObjectComponent>()->RemoveObject(Named(fighter, "body"));
    EXPECT_FALSE(body->Refresh());
    EXPECT_EQ(body->GetKind(), TargetPoint::kNone);
}

TEST_F(CharacterPartKinds, AFullTargetPointListMakesNoPointForTheVolume)
{
    Entity* fighter = CreateCharacter();
    ASSERT_NE(fighter, nullptr);
    CharacterCombatComponent* combat = fighter->Get<CharacterCombatComponent>();
    ASSERT_NE(combat, nullptr);
    BodyShapeWriter writer;
    for (uint32_t i = 0; i <= CharacterCombatComponent::kMaxTargetPoints; ++i)
        writer.Add(11, BodyShapeBlock::kSphere, 0.2f, 0.0f, "point" + std::to_string(i));
    const uint32_t before = g_targetPointManager->GetActiveCount();
    Build(fighter, writer);
    EXPECT_EQ(combat->GetTargetPointCount(), CharacterCombatComponent::kMaxTargetPoints);
    EXPECT_EQ(g_targetPointManager->GetActiveCount(), before + CharacterCombatComponent::kMaxTargetPoints);
    AttachedCollisionObject* last = Named(fighter, "point16");
    ASSERT_NE(last, nullptr) << "the volume is still made";
    EXPECT_EQ(last->Owner().linkTarget, nullptr);
}

}  // namespace

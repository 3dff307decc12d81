// Body-shape volumes that the attached-object component hands to another component of the
// entity: breaker volumes (kind 23) to the object breaker with their damage kinds, battle-side
// volumes (kind 21) to the character's render-object component.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/BodyShapeData.h"
#include "entity/core/CharacterRenderObjectComponent.h"
#include "entity/core/ObjectBreakerComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionQueryManager.h"
#include "tools/content/BodyShapeWriter.h"

namespace handed_over_volumes_test {

using namespace entity_test;

constexpr ComponentTypeIndex kAttachedObjectType = 7;
constexpr ComponentTypeIndex kBreakerType = 44;
constexpr ComponentTypeIndex kCharacterLightsType = 53;
constexpr uint32_t kFistDamage = 5;
constexpr uint32_t kTailDamage = 6;

class HandedOverVolumes : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        ASSERT_TRUE(queries.InitializePools());
        g_collisionQueryManager = &queries;
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        queries.DrainReleaseQueue();
        g_collisionQueryManager = nullptr;
        queries.Shutdown();
    }
    // An entity with an attached-object component (and the given further types) whose volumes
    // come from `writer`; `flags` are set on the entity before its volumes are built.
    Entity* Build(std::vector<ComponentTypeIndex> types, const BodyShapeWriter& writer, uint32_t flags = 0)
    {
        types.push_back(kAttachedObjectType);
        declaring.declare = types;
        Entity* made = manager->CreateEntityNow(KindSixRequest());
        if (made == nullptr || made->Get<AttachedObjectComponent>() == nullptr) {
            return nullptr;
        }
        made->SetFlags(flags);
        made->Get<AttachedObjectComponent>()->SetVariantRow(nullptr);
        EXPECT_TRUE(AddVolumes(made, writer));
        return made;
    }
    bool AddVolumes(Entity* entity, const BodyShapeWriter& writer)
    {
        blocks.push_back(writer.Build());
        return entity->Get<AttachedObjectComponent>()->BuildVolumesFromData(blocks.back().data(), blocks.back().size());
    }
    static BodyShapeWriter TwoBreakers()
    {
        BodyShapeWriter writer;
        writer.Add(23, BodyShapeBlock::kSphere, 0.4f, 0.0f, "fist", "hand_r").subEntries = {
            BodyShapeWriter::SubEntry(0, 23).Int(12, static_cast<int32_t>(kFistDamage)).Byte(16, 1)};
        writer.Add(23, BodyShapeBlock::kCapsule, 0.3f, 0.5f, "tail", "tail_1").subEntries = {
            BodyShapeWriter::SubEntry(0, 23).Int(12, static_cast<int32_t>(kTailDamage)).Byte(16, 0)};
        return writer;
    }

    CollisionQueryManager queries;
    std::vector<std::vector<uint8_t>> blocks;
};

TEST_F(HandedOverVolumes, BreakerVolumesJoinTheBreakerWithTheirDamageKindAndLayerState)
{
    Entity* entity = Build({kBreakerType}, TwoBreakers());
    ASSERT_NE(entity, nullptr);
    const std::vector<AttachedCollisionObject*>& volumes = entity->Get<AttachedObjectComponent>()->GetVolumes();
    ASSERT_EQ(volumes.size(), 2u);
    auto* breaker = entity->Get<ObjectBreakerComponent>();
    ASSERT_NE(breaker, nullptr);
    ASSERT_EQ(breaker->GetEntryCount(), 2u);
    const struct {
        uint32_t damageKind;
        bool layerOn;
    } expected[] = {{kFistDamage, true}, {kTailDamage, false}};
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(breaker->GetEntry(i).object, volumes[i]) << i;
        EXPECT_EQ(breaker->GetEntry(i).damageKind, expected[i].damageKind) << i;
        EXPECT_EQ(volumes[i]->GetVolumeKind(), 23) << i;
        EXPECT_EQ(volumes[i]->GetValue(), static_cast<int32_t>(expected[i].damageKind)) << i;
        EXPECT_EQ(volumes[i]->IsLayerEnabled(0), expected[i].layerOn) << "layer 0 follows the record's byte " << i;
        EXPECT_EQ(volumes[i]->GetDefaults().filter.collideWith, 0x10000u) << i;
    }
    manager->DestroyEntityNow(entity);
}

TEST_F(HandedOverVolumes, WithoutABreakerOrWithAFullOneTheVolumeIsNotListed)
{
    Entity* plain = Build({}, TwoBreakers());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Get<AttachedObjectComponent>()->GetVolumes().size(), 2u) << "the volumes are still made";
    EXPECT_EQ(plain->Get<ObjectBreakerComponent>(), nullptr);

    // A breaker already holding 31 entries takes the first volume only.
    BodyShapeWriter none;
    Entity* entity = Build({kBreakerType}, none);
    ASSERT_NE(entity, nullptr);
    auto* breaker = entity->Get<ObjectBreakerComponent>();
    ASSERT_NE(breaker, nullptr);
    AttachedCollisionObject others[ObjectBreakerComponent::kMaxEntries - 1];
    for (AttachedCollisionObject& other : others) {
        ASSERT_TRUE(breaker->AddEntry(&other, 1));
    }
    ASSERT_TRUE(AddVolumes(entity, TwoBreakers()));
    EXPECT_EQ(breaker->GetEntryCount(), ObjectBreakerComponent::kMaxEntries);
    EXPECT_EQ(breaker->GetEntry(ObjectBreakerComponent::kMaxEntries - 1).damageKind, kFistDamage);
    manager->DestroyEntityNow(entity);
    manager->DestroyEntityNow(plain);
}

// Kind-21 volumes go to the character's render-object component, and are built even for an
// entity created with the option variant, which skips every other kind.
TEST_F(HandedOverVolumes, BattleSideVolumesReachTheRenderObjectComponentEvenForVariantEntities)
{
    BodyShapeWriter writer;
    writer.Add(21, BodyShapeBlock::kSphere, 0.5f, 0.0f, "core", "spine");
    writer.Add(1, BodyShapeBlock::kCapsule, 0.3f, 0.6f, "body", "spine");
    const struct {
        uint32_t flags;
        size_t volumes;
        const char* why;
    } cases[] = {
        {0, 2, "an ordinary entity builds both records"},
        {kEntityOptionVariant, 1, "the option variant keeps only the kind-21 record"},
    };
    for (const auto& c : cases) {
        Entity* entity = Build({kCharacterLightsType}, writer, c.flags);
        ASSERT_NE(entity, nullptr) << c.why;
        const std::vector<AttachedCollisionObject*>& volumes = entity->Get<AttachedObjectComponent>()->GetVolumes();
        ASSERT_EQ(volumes.size(), c.volumes) << c.why;
        EXPECT_EQ(volumes[0]->GetVolumeKind(), 21) << c.why;
        auto* lights = entity->Get<CharacterRenderObjectComponent>();
        ASSERT_NE(lights, nullptr) << c.why;
        EXPECT_EQ(lights->GetKeptVolumeCount(), 1u) << c.why;
        manager->DestroyEntityNow(entity);
    }
    // Without the component the volume is made and kept by nobody else.
    Entity* plain = Build({}, writer);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Get<AttachedObjectComponent>()->GetVolumes().size(), 2u);
    manager->DestroyEntityNow(plain);
}

}  // namespace handed_over_volumes_test

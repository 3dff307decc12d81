#include <gtest/gtest.h>

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/components/tests/RecordBuilder.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"

namespace {

using namespace entity_test;

constexpr uint32_t kZeroRow = 2;     // every column 0: the base sizes
constexpr uint32_t kCrouchRow = 3;   // object 0.5 high radius 0.3; body 1.5 high radius 1.0; filter 9
constexpr uint32_t kBodyOnlyRow = 4; // body 3.0 high radius 0.25
constexpr uint64_t kBaseWord64 = (uint64_t(7) << 32) | 3;
constexpr uint32_t kBaseWord32 = 5;

// A character with a body whose collision body is a capsule (radius 0.5, straight half 0.4) and
// an attached-object component (with collision-object pools) holding its main collision object.
class CharacterShapeRow : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        extraTables = {278};
        EntityFixture::SetUp();
        TableWriter shapes(1);
        shapes.AddRow({kZeroRow}, RecordBuilder(32).Build());
        shapes.AddRow({kCrouchRow},
                      RecordBuilder(32).Float(1, 0.5f).Float(2, 0.3f).Float(3, 1.5f).Float(4, 1.0f).Word(6, 9).Build());
        shapes.AddRow({kBodyOnlyRow}, RecordBuilder(32).Float(3, 3.0f).Float(4, 0.25f).Build());
        Fill(278, shapes);
        ASSERT_TRUE(queries.InitializePools());
        g_collisionQueryManager = &queries;
    }
    void TearDown() override
    {
        if (proxy != nullptr) {
            proxy->Release();
        }
        EntityFixture::TearDown();
        queries.DrainReleaseQueue();
        g_collisionQueryManager = nullptr;
        queries.Shutdown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }
    // `capsuleObject`: the main collision object is a capsule (radius 0.2, straight half 0.6),
    // else a sphere.
    CharacterComponent* Make(bool capsuleObject = true)
    {
        declaring.declare = {7, 10, 14};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        EXPECT_NE(entity, nullptr);
        if (entity == nullptr) {
            return nullptr;
        }
        CharacterComponent* c = entity->GetCharacterComponent();
        proxy = new CharacterProxy();
        proxy->shape.SetCapsule(0.5f, 0.4f, 255);
        proxy->filter.collideWith = kBaseWord64;
        proxy->filter.membership = kBaseWord32;
        c->body->BindCollisionBody(proxy);
        ShapeDesc shape;
        if (capsuleObject) {
            shape.SetCapsule(0.2f, 0.6f, 255);
        } else {
            shape.SetSphere(0.2f, 255);
        }
        mainObject = c->attachedObjects->CreateObject(shape, ShapeChildProperties{}, 1);
        c->attachedObjects->AttachToBones(mainObject, nullptr, "spine", nullptr, Vector3{0, 1, 0}, Vector3{}, false, 0);
        c->ApplyInitialMovementRow(0);
        return c;
    }
    static float Radius(const ShapeDesc& s) { return s.params.capsule.radius; }
    static float Half(const ShapeDesc& s) { return s.params.capsule.halfLength; }

    CollisionQueryManager queries;
    CharacterProxy* proxy = nullptr;
    AttachedCollisionObject* mainObject = nullptr;
};

TEST_F(CharacterShapeRow, RowsResizeTheBodyAndTheMainObjectAndRowZeroRestoresThem)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->body->GetCollisionBody(), proxy);
    EXPECT_EQ(c->collisionShapeBase.recorded, 1);

    c->SetCollisionShapeRow(kCrouchRow);
    EXPECT_EQ(c->collisionShapeRowId, kCrouchRow);
    EXPECT_FLOAT_EQ(Radius(proxy->shape), 1.0f);
    EXPECT_FLOAT_EQ(Half(proxy->shape), 0.0f) << "a radius above half the height gives a sphere-like capsule";
    EXPECT_EQ(proxy->filter.collideWith, uint64_t(9) << 32);
    EXPECT_EQ(proxy->filter.membership, 0u);
    EXPECT_NE(proxy->flags & CharacterProxy::kRebuildPending, 0u);
    EXPECT_FLOAT_EQ(Radius(mainObject->GetShape()), 0.3f);
    EXPECT_FLOAT_EQ(Half(mainObject->GetShape()), 0.03f) << "never below 0.03";
    BlendedAttachment attachment;
    ASSERT_TRUE(c->attachedObjects->FindAttachment(mainObject, &attachment));
    EXPECT_FLOAT_EQ(attachment.offset.y, 1.0f) << "attached again with the base description";

    // The row in force again does nothing, even after something else changed the shapes.
    proxy->shape.SetCapsule(2.0f, 2.0f, 255);
    c->SetCollisionShapeRow(kCrouchRow);
    EXPECT_FLOAT_EQ(Radius(proxy->shape), 2.0f);

    c->SetCollisionShapeRow(0);
    EXPECT_EQ(c->collisionShapeRowId, 0u);
    EXPECT_FLOAT_EQ(Radius(proxy->shape), 0.5f);
    EXPECT_FLOAT_EQ(Half(proxy->shape), 0.4f);
    EXPECT_EQ(proxy->filter.collideWith, kBaseWord64);
    EXPECT_EQ(proxy->filter.membership, kBaseWord32);
    EXPECT_FLOAT_EQ(Radius(mainObject->GetShape()), 0.2f);
    EXPECT_FLOAT_EQ(Half(mainObject->GetShape()), 0.6f);
}

TEST_F(CharacterShapeRow, AnAllZeroRowGivesTheBaseCapsuleButIsInForce)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    c->SetCollisionShapeRow(kZeroRow);
    EXPECT_EQ(c->collisionShapeRowId, kZeroRow);
    EXPECT_FLOAT_EQ(Radius(proxy->shape), 0.5f);
    EXPECT_FLOAT_EQ(Half(proxy->shape), 0.4f);
    EXPECT_EQ(proxy->filter.collideWith, uint64_t(7) << 32) << "the base filter value in the upper half";
    EXPECT_FLOAT_EQ(Half(mainObject->GetShape()), 0.6f);
}

TEST_F(CharacterShapeRow, AnUnknownRowChangesNothing)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    c->SetCollisionShapeRow(kBodyOnlyRow);
    c->SetCollisionShapeRow(99);
    EXPECT_EQ(c->collisionShapeRowId, kBodyOnlyRow);
    EXPECT_FLOAT_EQ(Radius(proxy->shape), 0.25f);
    EXPECT_FLOAT_EQ(Half(proxy->shape), 1.25f);
}

TEST_F(CharacterShapeRow, AMainObjectThatIsNoCapsuleKeepsItsShape)
{
    CharacterComponent* c = Make(false);
    ASSERT_NE(c, nullptr);
    c->SetCollisionShapeRow(kCrouchRow);
    EXPECT_EQ(mainObject->GetShape().kind, ShapeDescKind::Sphere);
    EXPECT_FLOAT_EQ(mainObject->GetShape().params.sphere.radius, 0.2f);
    EXPECT_FLOAT_EQ(Radius(proxy->shape), 1.0f) << "the body follows the row";
}

TEST_F(CharacterShapeRow, AttachedObjectSwitchesReachTheirKinds)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    ShapeDesc sphere;
    sphere.SetSphere(0.1f, 255);
    AttachedCollisionObject* k43 = c->attachedObjects->CreateObject(sphere, ShapeChildProperties{}, 43);
    AttachedCollisionObject* k44 = c->attachedObjects->CreateObject(sphere, ShapeChildProperties{}, 44);
    AttachedCollisionObject* k11 = c->attachedObjects->CreateObject(sphere, ShapeChildProperties{}, 11);
    AttachedCollisionObject* k25 = c->attachedObjects->CreateObject(sphere, ShapeChildProperties{}, 25);

    c->AdjustAttachmentCollisionDisable(true);
    c->AdjustAttachmentCollisionDisable(true);
    EXPECT_FALSE(k43->IsLayerEnabled(0));
    EXPECT_FALSE(k44->IsLayerEnabled(0));
    c->AdjustAttachmentCollisionDisable(false);
    EXPECT_FALSE(k43->IsLayerEnabled(0)) << "one count still holds";
    c->AdjustAttachmentCollisionDisable(false);
    c->AdjustAttachmentCollisionDisable(false);
    EXPECT_EQ(c->body->attachmentCollisionDisableCount, 0);
    EXPECT_TRUE(k44->IsLayerEnabled(0));

    c->DisableAttachedKind11Collision();
    EXPECT_FALSE(k11->IsLayerEnabled(0));
    k43->SetLayerEnabled(0, false);
    c->EnableAttachedKind43Collision();
    EXPECT_TRUE(k43->IsLayerEnabled(0));
    c->SetAttachedShapeFlag(6, false);
    EXPECT_FALSE(k25->IsLayerEnabled(6));
    EXPECT_TRUE(k43->IsLayerEnabled(6));
    c->SetAttachedShapeFlag(19, false);
    EXPECT_TRUE(k25->IsLayerEnabled(0)) << "a layer past 18 changes nothing";
}

}  // namespace

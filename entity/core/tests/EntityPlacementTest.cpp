#include "entity/core/Entity.h"

#include <cmath>

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/EntityLinkComponent.h"
#include "platform/scene/SceneNode.h"
#include "entity/core/tests/EntityTestFixture.h"

namespace {

using namespace entity_test;
using EntityPlacementTest = EntityFixture;

constexpr ComponentTypeIndex kLinkType = 23;
constexpr ComponentTypeIndex kAttachedObjectType = 7;

TEST_F(EntityPlacementTest, WorldPositionIsTheNodesParentAndLocalOffset)
{
    Entity* entity = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(entity, nullptr);
    SceneNode* sector = SceneNodePool::Get()->CreateNode(0);
    ASSERT_NE(sector, nullptr);
    WorldPosition place;
    place.sector = sector;
    place.local = Vector3{1.0f, 2.0f, 3.0f};
    const float rotation[3] = {0.0f, 0.5f, 0.0f};
    entity->SetFlags(kEntityTransformPending);
    EXPECT_EQ(entity->SetWorldTransform(place, rotation, 0), 0u);
    EXPECT_FALSE(entity->HasFlag(kEntityTransformPending)) << "not moved again by the deferred transforms";

    WorldPosition read;
    entity->GetWorldPosition(&read);
    EXPECT_EQ(read.sector, sector);
    EXPECT_EQ(read.local.y, 2.0f);
    EXPECT_EQ(entity->GetSceneNode()->GetRotation()[1], 0.5f);

    WorldPosition ground;
    entity->GetGroundPosition(&ground);
    EXPECT_EQ(ground.sector, sector) << "no physics world: nothing is hit, its own position";
    EXPECT_EQ(ground.local.y, 2.0f);
    sector->Release();
}

TEST_F(EntityPlacementTest, FlatForwardOfAnEntityFacingStraightUpIsZero)
{
    Entity* entity = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(entity, nullptr);
    const float up[3] = {1.5707964f, 0.0f, 0.0f};
    entity->GetSceneNode()->SetRotation(up);
    float forward[3];
    entity->GetForward(forward);
    ASSERT_NEAR(std::fabs(forward[1]), 1.0f, 1e-5f);
    float flat[3] = {9.0f, 9.0f, 9.0f};
    entity->GetFlatForward(flat);
    EXPECT_NEAR(flat[0], 0.0f, 1e-5f);
    EXPECT_EQ(flat[1], 0.0f);
    EXPECT_NEAR(flat[2], 0.0f, 1e-5f);

    const float tilted[3] = {0.3f, 0.0f, 0.0f};
    entity->GetSceneNode()->SetRotation(tilted);
    entity->GetFlatForward(flat);
    EXPECT_EQ(flat[1], 0.0f);
    EXPECT_NEAR(flat[0] * flat[0] + flat[2] * flat[2], 1.0f, 1e-5f);
}

TEST_F(EntityPlacementTest, GetTimeScaleFoldsTheProductIntoTheRecord)
{
    Entity* entity = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(entity, nullptr);
    struct Case {
        float factor0;
        bool replaces;
        double before;
        double after;
    };
    const Case cases[] = {
        {0.5f, true, 3.0, 0.5},
        {0.5f, false, 3.0, 1.5},
        {1.0f, false, 3.0, 3.0},
        {1.0f, true, 3.0, 1.0},
    };
    for (const Case& c : cases) {
        entity->ResetTimeScale();
        entity->SetTimeScale(0, c.factor0);
        entity->ClearFlags(kEntityTimeScaleReplaces);
        if (c.replaces) {
            entity->SetFlags(kEntityTimeScaleReplaces);
        }
        DeltaTimer record;
        record.timeScale = c.before;
        EXPECT_EQ(entity->GetTimeScale(record), c.factor0);
        EXPECT_EQ(record.timeScale, c.after) << c.factor0 << " replaces " << c.replaces;
    }
}

TEST_F(EntityPlacementTest, AnUnchangedScaleLeavesTheNodeClean)
{
    Entity* entity = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(entity, nullptr);
    SceneNodePool* pool = SceneNodePool::Get();
    SceneNode* node = entity->GetSceneNode();
    pool->UpdateDirtyNodes();
    ASSERT_FALSE(pool->IsDirty(node));
    entity->SetScale(0, node->GetScale());
    EXPECT_FALSE(pool->IsDirty(node));
    entity->SetScale(0, node->GetScale() * 2.0f);
    EXPECT_TRUE(pool->IsDirty(node));
}

class EntityLinkTest : public EntityFixture {
protected:
    Entity* MakeLinked()
    {
        declaring.declare = {kLinkType};
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        EXPECT_NE(entity, nullptr);
        EXPECT_NE(entity->Get<EntityLinkComponent>(), nullptr);
        return entity;
    }

    static void Link(Entity* from, uint32_t key, Entity* to, uint8_t pending = 0)
    {
        from->Get<EntityLinkComponent>()->links[key] = EntityLinkEntry{pending, nullptr, to->GetId()};
    }
};

TEST_F(EntityLinkTest, ResetTimeScaleEndsOnCyclicLinksAndSkipsMarkedEntries)
{
    Entity* a = MakeLinked();
    Entity* b = MakeLinked();
    Entity* c = MakeLinked();
    Entity* marked = MakeLinked();
    Link(a, 1, b);
    Link(b, 1, c);
    Link(c, 1, a);  // back to the start
    Link(b, 2, b);  // to itself
    Link(c, 2, marked, 1);
    for (Entity* e : {a, b, c, marked}) {
        e->timeScale[2] = 0.25f;
    }
    a->ResetTimeScale();
    for (Entity* e : {a, b, c}) {
        EXPECT_EQ(e->GetTimeScaleProduct(), 1.0f);
    }
    EXPECT_EQ(marked->timeScale[2], 0.25f) << "a marked link entry is not followed";
}

TEST_F(EntityLinkTest, SetTimeScaleSpreadsToLinkedEntities)
{
    Entity* a = MakeLinked();
    Entity* b = MakeLinked();
    Entity* unlinked = MakeLinked();
    Link(a, 7, b);
    Link(b, 7, a);
    a->SetTimeScale(3, 0.5f);
    EXPECT_EQ(a->timeScale[3], 0.5f);
    EXPECT_EQ(b->timeScale[3], 0.5f);
    EXPECT_EQ(unlinked->timeScale[3], 1.0f);
    manager->SetTimeScaleOfAllEntities(2.0f);
    EXPECT_EQ(unlinked->GetTimeScaleProduct(), 2.0f);
    EXPECT_EQ(a->GetTimeScaleProduct(), 1.0f);
}

TEST_F(EntityLinkTest, LinkedChildrenJoinTheParentsAttachedObjectsUntilUnlinked)
{
    declaring.declare = {kLinkType, kAttachedObjectType};
    Entity* parent = manager->CreateEntityNow(KindSixRequest());
    Entity* child = manager->CreateEntityNow(KindSixRequest());
    Entity* loose = manager->CreateEntityNow(KindSixRequest());
    ASSERT_TRUE(parent != nullptr && child != nullptr && loose != nullptr);
    auto* parentObjects = parent->Get<AttachedObjectComponent>();
    auto* childObjects = child->Get<AttachedObjectComponent>();
    ASSERT_TRUE(parentObjects != nullptr && childObjects != nullptr);
    EntityLinkComponent* links = parent->Get<EntityLinkComponent>();
    parent->timeScale[1] = 0.5f;

    LinkOptions options;
    ASSERT_TRUE(links->LinkChild(child->GetId(), 0, options));
    EXPECT_EQ(childObjects->GetParent(), parentObjects);
    EXPECT_EQ(parentObjects->GetChildren(), std::vector<AttachedObjectComponent*>{childObjects});
    EXPECT_EQ(child->timeScale[1], 0.5f) << "the child takes the parent's factors";
    // Layer switches of the parent reach the child's objects.
    parentObjects->SetLayerEnabled(4, false);
    EXPECT_NE(childObjects->GetDisabledLayers() & (1u << 4), 0u);

    // Linking the parent below its own child keeps the component hierarchy free of loops.
    ASSERT_TRUE(child->Get<EntityLinkComponent>()->LinkChild(parent->GetId(), 0, options));
    EXPECT_EQ(parentObjects->GetParent(), nullptr);
    parentObjects->SetLayerEnabled(4, true);
    EXPECT_TRUE(child->Get<EntityLinkComponent>()->UnlinkChild(parent->GetId(), true));

    // A loose link joins nothing.
    options.loose = 1;
    ASSERT_TRUE(links->LinkChild(loose->GetId(), 0, options));
    EXPECT_EQ(loose->Get<AttachedObjectComponent>()->GetParent(), nullptr);

    EXPECT_TRUE(links->UnlinkChild(child->GetId(), true));
    EXPECT_EQ(childObjects->GetParent(), nullptr);
    EXPECT_TRUE(parentObjects->GetChildren().empty());
    EXPECT_EQ(child->timeScale[1], 1.0f);
    EXPECT_FALSE(links->UnlinkChild(child->GetId(), true)) << "no longer linked";
    EXPECT_FALSE(links->LinkChild(kNoEntity, 0, options));
    EXPECT_FALSE(links->LinkChild(parent->GetId(), 0, options)) << "not below itself";

    // The parent's shutdown undoes every link.
    options.loose = 0;
    ASSERT_TRUE(links->LinkChild(child->GetId(), 0, options));
    links->Shutdown(parent);
    EXPECT_TRUE(links->links.empty());
    EXPECT_EQ(childObjects->GetParent(), nullptr);
}

} // namespace

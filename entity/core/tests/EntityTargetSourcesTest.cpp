#include "entity/core/EntityTargetSources.h"

#include "entity/core/Entity.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "platform/scene/SceneNode.h"

namespace {

using namespace entity_test;

class EntityTargetTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        points = CreateWorldObject<TargetPointManager>();
    }
    void TearDown() override
    {
        DestroyWorldObject(points);
        EntityFixture::TearDown();
    }

    TargetPointManager* points = nullptr;
};

TEST_F(EntityTargetTest, PointFollowsAnEntityAndIsClearedOnceItIsDestroyed)
{
    ASSERT_NE(g_targetPointSources, nullptr) << "the initialised entity manager answers for entities";
    Entity* entity = manager->CreateEntityNow(KindSixRequest());
    ASSERT_NE(entity, nullptr);
    const EntityId id = entity->GetId();
    WorldPosition place;
    place.local = Vector3{1.0f, 2.0f, 3.0f};
    const float rotation[3] = {0.0f, 0.0f, 0.0f};
    entity->SetWorldTransform(place, rotation, 0);

    TargetPoint* point = points->Create();
    ASSERT_NE(point, nullptr);
    point->SetEntity(id);
    point->SetKind(TargetPoint::kEntity);
    DeltaTimer timer;
    points->Update(timer);
    EXPECT_FLOAT_EQ(point->GetPosition().local.z, 3.0f);
    entity->ClearFlags(kEntityActive);
    EXPECT_FALSE(point->IsUsable()) << "an entity that is not active";
    entity->SetFlags(kEntityActive);
    EXPECT_TRUE(point->IsUsable());
    float x, y, z;
    ASSERT_TRUE(point->GetDirection(&x, &y, &z));
    EXPECT_FLOAT_EQ(z, 1.0f);  // an unrotated entity looks along +Z

    manager->DestroyEntity(id);
    RunUpdate();
    ASSERT_EQ(manager->FindEntity(id), nullptr);
    points->Update(timer);
    EXPECT_EQ(point->GetKind(), TargetPoint::kNone);
    EXPECT_EQ(point->GetState() & TargetPoint::kStateUnbound, TargetPoint::kStateUnbound);
    EXPECT_FLOAT_EQ(point->GetPosition().local.z, 3.0f);
    point->Release();
}

}  // namespace

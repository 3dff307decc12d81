#include "entity/core/NavigationDataComponent.h"
#include "entity/core/NavigationObstacleComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "data/resource/Resource.h"
#include "entity/core/Entity.h"
#include "nav/NavigationSystem.h"
#include "world/WorldSectorGrid.h"

namespace {

class NavigationComponentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_navigationSystem = &navigation;
        g_worldSectorGrid = &grid;
        entity = std::make_unique<Entity>(EntityId(0x02000001u), 0x01000000u, nullptr);
        data.SetEntity(entity.get());
        obstacles.SetEntity(entity.get());
    }
    void TearDown() override
    {
        data.Shutdown(entity.get());
        obstacles.Shutdown(entity.get());
        navigation.Update();
        for (Resource* resource : resources) {
            resource->Release();
        }
        g_navigationSystem = nullptr;
        g_worldSectorGrid = nullptr;
    }

    NavigationSystem navigation;
    WorldSectorGrid grid;
    std::unique_ptr<Entity> entity;
    NavigationDataComponent data;
    NavigationObstacleComponent obstacles;
    Resource* resources[3] = {new Resource(), new Resource(), new Resource()};
};

TEST_F(NavigationComponentsTest, PrimaryIsBoundedAndSecondaryUnbounded)
{
    WorldPosition placement;
    placement.local = Vector3{10.0f, 0.0f, -4.0f};
    data.AddNavigationData(resources[0], resources[1], placement, Vector3{5.0f, 6.0f, 7.0f});
    ASSERT_NE(data.GetPrimary(), nullptr);
    ASSERT_NE(data.GetSecondary(), nullptr);
    EXPECT_EQ(data.GetPrimary()->GetExtent().y, 6.0f);
    EXPECT_EQ(data.GetSecondary()->GetExtent().x, std::numeric_limits<float>::max());
    EXPECT_EQ(data.GetPrimary()->GetPlacement().local.x, 10.0f);
    EXPECT_EQ(data.GetPrimary()->GetAnchor().sector, nullptr);
    EXPECT_EQ(data.GetPrimary()->GetAnchor().local.x, 0.0f);
    EXPECT_EQ(navigation.GetNavigationDataCount(), 2u);

    data.Shutdown(entity.get());
    EXPECT_EQ(data.GetPrimary(), nullptr);
    EXPECT_EQ(data.GetSecondary(), nullptr);
    EXPECT_EQ(navigation.GetNavigationDataCount(), 0u);
    navigation.Update();
    EXPECT_EQ(resources[0]->ReferenceCount(), 1);
}

TEST_F(NavigationComponentsTest, OnlyASecondaryResourceFillsOnlyTheSecondarySlot)
{
    data.AddNavigationData(nullptr, resources[1], WorldPosition{}, Vector3{});
    EXPECT_EQ(data.GetPrimary(), nullptr);
    EXPECT_NE(data.GetSecondary(), nullptr);
    EXPECT_EQ(navigation.GetNavigationDataCount(), 1u);
}

TEST_F(NavigationComponentsTest, RefillingASlotGivesTheOldInstanceBack)
{
    data.AddNavigationData(resources[0], nullptr, WorldPosition{}, Vector3{1.0f, 1.0f, 1.0f});
    NavigationDataInstance* first = data.GetPrimary();
    data.AddNavigationData(resources[2], nullptr, WorldPosition{}, Vector3{1.0f, 1.0f, 1.0f});
    EXPECT_NE(data.GetPrimary(), first);
    EXPECT_FALSE(navigation.HasNavigationData(first));
    EXPECT_EQ(navigation.GetNavigationDataCount(), 1u);
    navigation.Update();
    // The first resource is no longer held by the navigation world.
    EXPECT_EQ(resources[0]->ReferenceCount(), 1);
    EXPECT_EQ(resources[2]->ReferenceCount(), 2);
}

TEST_F(NavigationComponentsTest, ATwentyNinthObstacleIsRefusedAndLeavesNothingInTheService)
{
    NavObstacleDescription description;
    for (uint32_t i = 0; i < NavigationObstacleComponent::kSlotCount; ++i) {
        ASSERT_NE(obstacles.AddObstacle(description), nullptr) << i;
    }
    EXPECT_EQ(obstacles.AddObstacle(description), nullptr);
    EXPECT_EQ(navigation.GetObstacleCount(), NavigationObstacleComponent::kSlotCount);
    EXPECT_EQ(obstacles.GetObstacleCount(), NavigationObstacleComponent::kSlotCount);

    // A freed slot is taken again by the next obstacle.
    NavigationObstacle* fifth = obstacles.GetSlot(4);
    obstacles.RemoveObstacle(fifth);
    EXPECT_EQ(obstacles.GetSlot(4), nullptr);
    EXPECT_FALSE(navigation.HasObstacle(fifth));
    NavigationObstacle* again = obstacles.AddObstacle(description);
    EXPECT_EQ(obstacles.GetSlot(4), again);

    obstacles.Shutdown(entity.get());
    EXPECT_EQ(navigation.GetObstacleCount(), 0u);
    EXPECT_EQ(obstacles.GetObstacleCount(), 0u);
}

TEST_F(NavigationComponentsTest, RemovingAnObstacleOfAnotherOwnerChangesNothing)
{
    NavObstacleDescription description;
    NavigationObstacle* held = obstacles.AddObstacle(description);
    NavigationObstacle* foreign = navigation.CreateObstacle(description);
    obstacles.RemoveObstacle(foreign);
    obstacles.RemoveObstacle(nullptr);
    EXPECT_TRUE(navigation.HasObstacle(foreign));
    EXPECT_EQ(obstacles.GetSlot(0), held);
    EXPECT_EQ(navigation.GetObstacleCount(), 2u);
    navigation.RemoveObstacle(foreign);
}

TEST_F(NavigationComponentsTest, StateFlagsFollowTheWholeStateWord)
{
    NavObstacleDescription description;
    NavigationObstacle* a = obstacles.AddObstacle(description);
    NavigationObstacle* b = obstacles.AddObstacle(description);
    obstacles.OnEntityStateBit(EntityStateChange{0, 1, 0});
    for (NavigationObstacle* obstacle : {a, b}) {
        EXPECT_TRUE(obstacle->GetFlag(3));
        EXPECT_TRUE(obstacle->GetFlag(4));
    }
    // Bit 2 stays off while bit 5 comes back on: still inactive.
    entity->SetStateFlag(2, false);
    entity->SetStateFlag(5, false);
    entity->SetStateFlag(5, true);
    obstacles.OnEntityStateBit(EntityStateChange{5, 1, 0});
    for (NavigationObstacle* obstacle : {a, b}) {
        EXPECT_FALSE(obstacle->GetFlag(3));
        EXPECT_FALSE(obstacle->GetFlag(4));
    }
    obstacles.SetObstacleFlag(9, true);
    EXPECT_TRUE(a->GetFlag(9));
    EXPECT_TRUE(b->GetFlag(9));
}

}  // namespace

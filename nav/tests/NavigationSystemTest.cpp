#include "nav/NavigationSystem.h"

#include <gtest/gtest.h>

#include "data/resource/Resource.h"

namespace {

class NavigationSystemTest : public ::testing::Test {
protected:
    void TearDown() override { resource->Release(); }

    Resource* resource = new Resource();
    NavigationSystem navigation;
};

TEST_F(NavigationSystemTest, DataInstancesHoldTheirResourceUntilTheUpdateDestroysThem)
{
    WorldPosition placement;
    placement.local = Vector3{1.0f, 2.0f, 3.0f};
    NavigationDataInstance* instance =
        navigation.AddNavigationData(resource, WorldPosition{}, placement, Vector3{4.0f, 5.0f, 6.0f});
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(resource->ReferenceCount(), 2);
    EXPECT_EQ(instance->GetPlacement().local.y, 2.0f);
    EXPECT_EQ(instance->GetExtent().z, 6.0f);
    EXPECT_TRUE(navigation.HasNavigationData(instance));

    navigation.RemoveNavigationData(instance);
    EXPECT_FALSE(navigation.HasNavigationData(instance));
    EXPECT_TRUE(instance->IsRemoved());
    EXPECT_EQ(navigation.GetPendingDestructionCount(), 1u);
    // Removing it again before the update must not queue it twice.
    navigation.RemoveNavigationData(instance);
    EXPECT_EQ(navigation.GetPendingDestructionCount(), 1u);
    EXPECT_EQ(resource->ReferenceCount(), 2);

    navigation.Update();
    EXPECT_EQ(navigation.GetPendingDestructionCount(), 0u);
    EXPECT_EQ(resource->ReferenceCount(), 1);
}

TEST_F(NavigationSystemTest, NoResourceMakesNoInstance)
{
    EXPECT_EQ(navigation.AddNavigationData(nullptr, WorldPosition{}, WorldPosition{}, Vector3{}), nullptr);
    EXPECT_EQ(navigation.GetNavigationDataCount(), 0u);
}

TEST_F(NavigationSystemTest, ObstaclesAreListedUntilRemovedAndKeepTheirFlags)
{
    NavObstacleDescription description;
    description.size = Vector3{2.0f, 3.0f, 4.0f};
    description.parameters.count = 1;
    description.parameters.values[0] = 77;
    NavigationObstacle* a = navigation.CreateObstacle(description);
    NavigationObstacle* b = navigation.CreateObstacle(description);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(navigation.GetObstacleCount(), 2u);
    EXPECT_EQ(a->GetDescription().parameters.values[0], 77u);

    a->SetFlag(3, true);
    a->SetFlag(14, true);
    a->SetFlag(15, true);  // not a flag: ignored
    EXPECT_EQ(a->GetFlags(), (1u << 3) | (1u << 14));
    a->SetFlag(3, false);
    EXPECT_EQ(a->GetFlags(), 1u << 14);

    navigation.RemoveObstacle(a);
    navigation.RemoveObstacle(nullptr);
    EXPECT_FALSE(navigation.HasObstacle(a));
    EXPECT_TRUE(navigation.HasObstacle(b));
    EXPECT_EQ(navigation.GetObstacleCount(), 1u);
    EXPECT_EQ(navigation.GetPendingDestructionCount(), 1u);
    navigation.Update();
    EXPECT_EQ(navigation.GetPendingDestructionCount(), 0u);
}

}  // namespace

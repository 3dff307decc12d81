#include "entity/core/NavigationLinkComponent.h"

#include <gtest/gtest.h>

#include "nav/NavigationSystem.h"

namespace navigation_link_test {

TEST(NavigationLinkComponentTest, TenLinksAreKeptAndAnEleventhLeavesNothingBehind)
{
    NavigationSystem navigation;
    g_navigationSystem = &navigation;
    NavigationLinkComponent links;
    NavigationLinkRequest request;
    request.params[0].cost = 1.0f;
    request.params[1].cost = 5.0f;
    request.flags[1] = 1;
    for (uint32_t i = 0; i < NavigationLinkComponent::kSlotCount; ++i) {
        ASSERT_NE(i % 2 == 0 ? links.CreateLink(request) : links.CreateStripLink(request), nullptr) << i;
    }
    EXPECT_EQ(links.GetSlot(0)->creationFlags, 2u) << "second flag byte x 2 + first";
    EXPECT_EQ(links.GetSlot(1)->pointCount, 4u);
    EXPECT_EQ(links.CreateLink(request), nullptr);
    EXPECT_EQ(navigation.GetLinkCount(), NavigationLinkComponent::kSlotCount) << "the eleventh went again";

    // The requested set is applied once; asking for the current set changes nothing.
    links.requestedSet = 1;
    links.ApplyRequestedSet();
    EXPECT_FLOAT_EQ(links.GetSlot(3)->params.cost, 5.0f);
    links.GetSlot(3)->params.cost = 2.0f;
    links.ApplyRequestedSet();
    EXPECT_FLOAT_EQ(links.GetSlot(3)->params.cost, 2.0f);

    links.SetLinkFlag(4, false);
    EXPECT_EQ(links.GetSlot(9)->flagWord & (1u << 4), 0u);
    EXPECT_EQ(links.GetSlot(9)->stateWord & NavigationLink::kAllFlagsSet, 0u);
    links.SetLinkFlag(4, true);
    EXPECT_NE(links.GetSlot(9)->stateWord & NavigationLink::kAllFlagsSet, 0u);

    // A link that is not held is not touched.
    NavigationLinkRequest other;
    NavigationLink* foreign = navigation.CreateTwoPointLink(other.points[0], other.points[1], other.params[0], 0, 0);
    links.RemoveLink(foreign);
    EXPECT_TRUE(navigation.HasLink(foreign));
    navigation.RemoveLink(foreign);

    NavigationLink* third = links.GetSlot(2);
    links.RemoveLink(third);
    EXPECT_EQ(links.GetSlot(2), nullptr);
    EXPECT_FALSE(navigation.HasLink(third));
    links.Shutdown(nullptr);
    EXPECT_EQ(links.GetLinkCount(), 0u);
    EXPECT_EQ(navigation.GetLinkCount(), 0u);
    navigation.Update();

    // Without the service nothing can be made.
    g_navigationSystem = nullptr;
    EXPECT_EQ(links.CreateLink(request), nullptr);
    g_navigationSystem = nullptr;
}

}  // namespace navigation_link_test

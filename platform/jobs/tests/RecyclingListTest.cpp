#include "platform/jobs/RecyclingList.h"

#include <gtest/gtest.h>

namespace {

TEST(RecyclingListTest, PoppedNodesServeTheNextValues)
{
    int a = 1, b = 2, c = 3, d = 4;
    RecyclingList<int*> list;
    ASSERT_TRUE(list.PushBack(&a));
    ASSERT_TRUE(list.PushBack(&b));
    ASSERT_TRUE(list.PushBack(&c));
    EXPECT_EQ(list.Front(), &a);
    list.PopFront();
    EXPECT_EQ(list.Front(), &b);
    list.PopFront();
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Front(), &c);
    EXPECT_EQ(list.SpareCount(), 2u);
    const uint32_t blocks = list.BlockCount();
    ASSERT_TRUE(list.PushBack(&d));
    EXPECT_EQ(list.BlockCount(), blocks) << "d took a spare node: nothing was allocated";
    EXPECT_EQ(list.SpareCount(), 1u);
    list.PopFront();
    EXPECT_EQ(list.Front(), &d);
}

TEST(RecyclingListTest, PopFrontOfAnEmptyListChangesNothing)
{
    RecyclingList<int*> list;
    list.PopFront();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Count(), 0u);
    int a = 0;
    ASSERT_TRUE(list.PushBack(&a));
    list.PopFront();
    list.PopFront();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.SpareCount(), 1u);
    EXPECT_EQ(list.First(), nullptr);
}

TEST(RecyclingListTest, AcquiredNodesAreLinkedAtTheBack)
{
    RecyclingList<int> list(4);
    auto* node = list.AcquireNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->next, nullptr);
    node->value = 9;
    list.LinkBack(node);
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Front(), 9);
    EXPECT_EQ(list.SpareCount(), 3u) << "a block of four nodes: three still spare";
}

}  // namespace

#include <gtest/gtest.h>

#include <cfloat>

#include "entity/util/PointPathCursor.h"
#include "platform/memory/MallocAllocator.h"

namespace {

class PathFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(allocator.Initialize(nullptr, 0, nullptr, nullptr), 0); }

    // Points along +X at the given coordinates.
    void Fill(PointPathCursor& cursor, std::initializer_list<float> xs)
    {
        for (float x : xs) {
            ASSERT_TRUE(cursor.AddPoint({x, 0.0f, 0.0f}));
        }
    }

    MallocAllocator allocator;
};

TEST_F(PathFixture, EmptyCursorIsFinished)
{
    PointPathCursor cursor(&allocator);
    cursor.SetSpeed(5.0f);
    EXPECT_TRUE(cursor.IsFinished());
    EXPECT_EQ(cursor.GetSegmentLength(), 0.0f);
    cursor.Advance(10.0f);
    EXPECT_EQ(cursor.GetSegmentIndex(), 0u);
    EXPECT_EQ(cursor.GetProgress(), 0.0f);
    cursor.SetLooping(true);
    EXPECT_TRUE(cursor.IsFinished());
    Vector3 p[4] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    cursor.GetControlPoints(0, &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0].x, 9.0f);  // nothing written
}

TEST_F(PathFixture, OpenPathEndsAtItsLastPoint)
{
    PointPathCursor cursor(&allocator);
    Fill(cursor, {0.0f, 1.0f, 3.0f});
    cursor.SetSpeed(1.0f);
    EXPECT_FLOAT_EQ(cursor.GetSegmentLength(), 1.0f);
    cursor.Advance(0.5f);
    EXPECT_EQ(cursor.GetSegmentIndex(), 0u);
    EXPECT_FLOAT_EQ(cursor.GetProgress(), 0.5f);
    // 0.5 finishes the first segment, 1.0 of the 2.0 of the second remains.
    cursor.Advance(1.5f);
    EXPECT_EQ(cursor.GetSegmentIndex(), 1u);
    EXPECT_FLOAT_EQ(cursor.GetProgress(), 1.0f);
    cursor.Advance(100.0f);
    EXPECT_EQ(cursor.GetSegmentIndex(), 2u);
    EXPECT_TRUE(cursor.IsFinished());
    EXPECT_EQ(cursor.GetSegmentLength(), 0.0f);
    cursor.Advance(100.0f);
    EXPECT_EQ(cursor.GetSegmentIndex(), 2u);  // no wrap
}

TEST_F(PathFixture, OneAdvanceCrossesSeveralShortSegments)
{
    PointPathCursor cursor(&allocator);
    Fill(cursor, {0.0f, 0.25f, 0.5f, 0.75f, 10.0f});
    cursor.SetSpeed(2.0f);
    cursor.Advance(0.5f);  // 1.0 of distance: three segments of 0.25, then 0.25 into the fourth
    EXPECT_EQ(cursor.GetSegmentIndex(), 3u);
    EXPECT_NEAR(cursor.GetProgress(), 0.25f, 1e-5f);
}

TEST_F(PathFixture, LoopNeverFinishes)
{
    PointPathCursor cursor(&allocator);
    Fill(cursor, {0.0f, 1.0f, 2.0f});
    cursor.SetLooping(true);
    cursor.SetSpeed(1.0f);
    EXPECT_FLOAT_EQ(cursor.GetSegmentLength(), 1.0f);
    cursor.Advance(1.0f);  // exactly the segment: the next one starts with progress 0
    EXPECT_EQ(cursor.GetSegmentIndex(), 1u);
    EXPECT_EQ(cursor.GetProgress(), 0.0f);
    cursor.Advance(1.0f);
    EXPECT_EQ(cursor.GetSegmentIndex(), 2u);
    EXPECT_FLOAT_EQ(cursor.GetSegmentLength(), 2.0f);  // the closing segment back to point 0
    for (int i = 0; i < 50; ++i) {
        cursor.Advance(0.7f);
        EXPECT_FALSE(cursor.IsFinished());
    }
    EXPECT_LT(cursor.GetSegmentIndex(), 3u);
}

TEST_F(PathFixture, LoopOfCoincidentPointsDoesNotHang)
{
    PointPathCursor cursor(&allocator);
    Fill(cursor, {1.0f, 1.0f, 1.0f});
    cursor.SetLooping(true);
    cursor.SetSpeed(1.0f);
    cursor.Advance(1.0f);
    EXPECT_FALSE(cursor.IsFinished());
}

TEST_F(PathFixture, OpenSegmentAtTheEndIsEndless)
{
    PointPathCursor cursor(&allocator);
    Fill(cursor, {0.0f});
    EXPECT_TRUE(cursor.IsFinished());
    cursor.SetLooping(true);
    EXPECT_FALSE(cursor.IsFinished());
    EXPECT_EQ(cursor.GetSegmentLength(), 0.0f);  // a loop of one point
}

TEST_F(PathFixture, ControlPoints)
{
    struct Case {
        bool loop;
        uint32_t index;
        float expect[4];
    };
    const Case cases[] = {
        {false, 0, {0, 0, 1, 2}}, {false, 1, {0, 1, 2, 3}}, {false, 3, {2, 3, 4, 4}}, {false, 4, {3, 4, 4, 4}},
        {false, 9, {3, 4, 4, 4}}, {true, 0, {4, 0, 1, 2}},  {true, 2, {1, 2, 3, 4}},  {true, 3, {2, 3, 4, 0}},
        {true, 4, {3, 4, 0, 1}},
    };
    PointPathCursor cursor(&allocator);
    Fill(cursor, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    for (const Case& c : cases) {
        cursor.SetLooping(c.loop);
        Vector3 p[4];
        cursor.GetControlPoints(c.index, &p[0], &p[1], &p[2], &p[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p[i].x, c.expect[i]) << "loop " << c.loop << " index " << c.index << " point " << i;
        }
    }

    PointPathCursor one(&allocator);
    Fill(one, {7.0f});
    Vector3 p[4];
    one.GetControlPoints(0, &p[0], &p[1], &p[2], &p[3]);
    for (const Vector3& point : p) {
        EXPECT_EQ(point.x, 7.0f);
    }
    PointPathCursor two(&allocator);
    Fill(two, {7.0f, 8.0f});
    two.GetControlPoints(0, &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0].x, 7.0f);
    EXPECT_EQ(p[1].x, 7.0f);
    EXPECT_EQ(p[2].x, 8.0f);
    EXPECT_EQ(p[3].x, 8.0f);
}

TEST_F(PathFixture, GrowsPastTheReservedPoints)
{
    PointPathCursor cursor(&allocator);
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(cursor.AddPoint({static_cast<float>(i), 0.0f, 0.0f}));
    }
    EXPECT_EQ(cursor.GetPointCount(), 100u);
    EXPECT_EQ(cursor.GetPoint(0).x, 0.0f);
    EXPECT_EQ(cursor.GetPoint(99).x, 99.0f);
    cursor.Clear();
    EXPECT_TRUE(cursor.IsFinished());
}

}  // namespace

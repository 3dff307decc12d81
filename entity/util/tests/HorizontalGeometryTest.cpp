#include "entity/util/HorizontalGeometry.h"

#include <gtest/gtest.h>

#include "platform/scene/WorldPosition.h"

namespace {

WorldPosition At(float x, float z, float y = 0.0f)
{
    return WorldPosition{nullptr, {x, y, z}, 0};
}

struct CrossCase {
    const char* name;
    WorldPosition a, b, c, d;
    bool crosses;
};

TEST(HorizontalGeometryTest, SegmentsCrossOnlyClearlyInside) {
    const CrossCase cases[] = {
        {"plain cross", At(0, 0), At(10, 10), At(0, 10), At(10, 0), true},
        {"heights ignored", At(0, 0, 5), At(10, 10, -3), At(0, 10), At(10, 0, 99), true},
        {"meet at an end point", At(0, 0), At(10, 0), At(10, 0), At(10, 10), false},
        {"cross at 0.5 % of the first", At(0, 0), At(100, 0), At(0.5f, -5), At(0.5f, 5), false},
        {"cross at 0.5 % of the second", At(-5, 0), At(5, 0), At(0, -0.5f), At(0, 99.5f), false},
        {"cross at 2 %", At(0, 0), At(100, 0), At(2, -5), At(2, 5), true},
        {"parallel", At(0, 0), At(10, 0), At(0, 1), At(10, 1), false},
        {"collinear", At(0, 0), At(10, 0), At(5, 0), At(15, 0), false},
        {"apart", At(0, 0), At(1, 0), At(5, -1), At(5, 1), false},
    };
    for (const CrossCase& c : cases) {
        EXPECT_EQ(SegmentsCrossXZ(c.a, c.b, c.c, c.d), c.crosses) << c.name;
    }
}

TEST(HorizontalGeometryTest, SegmentPointDistance) {
    EXPECT_FLOAT_EQ(SegmentPointDistanceSqXZ(At(0, 0), At(10, 0), At(5, 3)), 9.0f);
    EXPECT_FLOAT_EQ(SegmentPointDistanceSqXZ(At(0, 0), At(10, 0), At(-3, 4)), 25.0f);
    EXPECT_FLOAT_EQ(SegmentPointDistanceSqXZ(At(0, 0), At(10, 0), At(13, 4)), 25.0f);
    EXPECT_FLOAT_EQ(SegmentPointDistanceSqXZ(At(2, 2), At(2, 2), At(5, 6, 40)), 25.0f) << "A = B";
}

}  // namespace

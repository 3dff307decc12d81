#include "entity/util/VectorChecks.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(VectorChecksTest, OnlyNaNsAndInfinitiesAreNonFinite)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, z;
        bool nonFinite;
    };
    const Case cases[] = {
        {0, 0, 0, false},          {kMax, -kMax, kMax, false}, {std::numeric_limits<float>::denorm_min(), 0, 0, false},
        {kInf, 0, 0, true},        {0, -kInf, 0, true},        {0, 0, kInf, true},
        {kNaN, 0, 0, true},        {1, kNaN, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNonFiniteVector3(c.x, c.y, c.z), c.nonFinite) << c.x << ", " << c.y << ", " << c.z;
    }
}

}  // namespace

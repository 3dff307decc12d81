#include "platform/core/Ray.h"

#include <gtest/gtest.h>

namespace {

TEST(RayTest, ZeroLengthCasesGiveAnInvalidAllZeroRay) {
    struct Case {
        const char* name;
        float start[4];
        float end[4];
    };
    const Case cases[] = {
        {"equal points", {1, 2, 3, 1}, {1, 2, 3, 1}},
        {"closer than 2.98e-6", {1, 2, 3, 0}, {1, 2, 3.0000025f, 0}},
        {"difference in w only", {1, 2, 3, 0}, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        Ray ray;
        ray.valid = 7;
        MakeRay(&ray, c.start, c.end);
        EXPECT_EQ(ray.valid, 0) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ray.origin[i], 0.0f) << c.name;
            EXPECT_EQ(ray.direction[i], 0.0f) << c.name;
        }
    }
}

TEST(RayTest, DirectionIsUnitLengthAndOriginIsTheStart) {
    const float start[4] = {1, 2, 3, 5};
    const float end[4] = {1, 2, 13, 6};
    Ray ray;
    EXPECT_EQ(MakeRay(&ray, start, end), &ray);
    EXPECT_EQ(ray.valid, 1);
    EXPECT_FLOAT_EQ(ray.origin[0], 1);
    EXPECT_FLOAT_EQ(ray.origin[2], 3);
    EXPECT_FLOAT_EQ(ray.origin[3], 5) << "the origin copies all four components";
    EXPECT_NEAR(ray.direction[0], 0, 1e-6);
    EXPECT_NEAR(ray.direction[1], 0, 1e-6);
    EXPECT_NEAR(ray.direction[2], 1, 1e-5);
    EXPECT_EQ(ray.direction[3], 0.0f);
}

}  // namespace

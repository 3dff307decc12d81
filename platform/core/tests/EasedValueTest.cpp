#include "platform/core/EasedValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CurveCase {
    int32_t curve;
    float elapsed;
    float expected;
};

TEST(EasedValueTest, CurvesFromStartToEnd) {
    // start 10, end 20, duration 2: t = elapsed / 2.
    const CurveCase cases[] = {
        {EasedValue::kStep, 0.9f, 10.0f},        {EasedValue::kStep, 1.0f, 20.0f},
        {EasedValue::kLinear, 0.5f, 12.5f},      {EasedValue::kEaseIn, 1.0f, 12.5f},
        {EasedValue::kEaseOut, 1.0f, 17.5f},     {EasedValue::kSmoothstep, 0.5f, 11.5625f},
        {EasedValue::kLinear, -1.0f, 10.0f},     {EasedValue::kLinear, 5.0f, 20.0f},
        {7, 1.0f, 0.0f},                         {-1, 1.0f, 0.0f},
    };
    for (const CurveCase& c : cases) {
        EasedValue value{c.curve, 10.0f, 20.0f, 2.0f, c.elapsed};
        EXPECT_FLOAT_EQ(value.Evaluate(), c.expected) << "curve " << c.curve << " elapsed " << c.elapsed;
    }
}

TEST(EasedValueTest, ZeroOrNegativeDurationIsFinished) {
    // Without the guard 0 / 0 gives a NaN that no clamp catches.
    for (float duration : {0.0f, -1.0f}) {
        for (int32_t curve = EasedValue::kStep; curve <= EasedValue::kSmoothstep; ++curve) {
            EasedValue value{curve, 3.0f, 8.0f, duration, 0.0f};
            const float result = value.Evaluate();
            EXPECT_FALSE(std::isnan(result)) << curve;
            EXPECT_FLOAT_EQ(result, 8.0f) << curve;
        }
    }
}

}  // namespace

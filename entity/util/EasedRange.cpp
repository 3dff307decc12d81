#include "entity/util/EasedRange.h"

#include <cmath>

float EasedRange::Evaluate(float input)
{
    const float span = maximum - minimum;
    if (std::fabs(span) >= 1.1920929e-7f) {
        lastInput = input;
        const float clamped = input < minimum ? minimum : (input > maximum ? maximum : input);
        value.elapsed = (clamped - minimum) / span;
    }
    return value.Evaluate();
}

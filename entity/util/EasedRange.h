#pragma once
// EasedRange: an eased curve driven by an input between a minimum and a maximum. The owner sets
// the embedded value's duration to 1, so that its elapsed field is the normalised input.
#include "platform/core/EasedValue.h"

struct EasedRange {
    EasedValue value;
    float lastInput = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;

    // Records the input, clamps it into the range and normalises it into the elapsed field,
    // then evaluates. A degenerate range (|maximum - minimum| below the float epsilon) keeps
    // the last input and elapsed value and evaluates those.
    float Evaluate(float input);
};

#pragma once
// Validity tests of vectors that placement code runs before it moves anything.

// True when any of the three components is a NaN or an infinity.
bool IsNonFiniteVector3(float x, float y, float z);

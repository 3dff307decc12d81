#include "entity/actor/SpeedTerms.h"

float SpeedTerms::Evaluate() const
{
    if ((flags7 & kSuppressed) != 0) {
        return 0.0f;
    }
    const float sum = speed + add0 + add1;
    if (factor >= 0.0f && (flags9 & kScaleFalling) != 0 && (flags9 & kScaleHeld) == 0 && speed < 0.0f) {
        return sum * factor;
    }
    return sum;
}

#include "entity/util/VectorChecks.h"

#include <cmath>

bool IsNonFiniteVector3(float x, float y, float z)
{
    return !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z);
}

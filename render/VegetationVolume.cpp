#include "render/VegetationVolume.h"

#include <cmath>
#include <new>

namespace vegetation_volume {

constexpr float kBoundsEpsilon = 1.1920929e-7f;

bool Near(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) <= kBoundsEpsilon && std::fabs(a.y - b.y) <= kBoundsEpsilon &&
           std::fabs(a.z - b.z) <= kBoundsEpsilon;
}

}  // namespace vegetation_volume

VegetationVolume* VegetationVolume::Create(uint8_t subKind)
{
    if (subKind >= kSubKindCount) {
        return nullptr;
    }
    return new (std::nothrow) VegetationVolume(subKind);
}

void VegetationVolume::SetBounds(const Vector3& min, const Vector3& max)
{
    if (vegetation_volume::Near(min, m_min) && vegetation_volume::Near(max, m_max)) {
        return;
    }
    m_min = min;
    m_max = max;
    ++m_boundsChanges;
}

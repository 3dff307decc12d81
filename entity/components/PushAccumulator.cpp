#include "entity/components/PushAccumulator.h"

#include <cmath>
#include <cstdint>

#include "entity/core/OriginRows.h"

namespace {

constexpr uint32_t kPriorityColumn = 1;
constexpr uint32_t kYieldListOffsetColumn = 2;
constexpr uint32_t kYieldListCountColumn = 3;
// A class yields to few others; a larger count is bad data and is not followed.
constexpr uint32_t kMaxYieldListCount = 64;

// Whether the push-class row lists `classId` among the classes it yields to. The list lies in
// the row's record at a byte offset the row gives.
bool PushClassYieldsTo(const DataRow* row, uint32_t classId)
{
    const uint32_t offset = RowWord(row, kYieldListOffsetColumn);
    const uint32_t count = RowWord(row, kYieldListCountColumn);
    if (count > kMaxYieldListCount || offset % 4 != 0) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (RowWord(row, offset / 4 + i) == classId) {
            return true;
        }
    }
    return false;
}

}  // namespace

void PushAccumulator::Add(const Vector3& v)
{
    if (sum.Dot(v) < 0.0f) {
        opposed = 1;
    }
    const float lengthSquared = v.LengthSquared();
    if (lengthSquared > largest) {
        largest = lengthSquared;
    }
    sum.x += v.x;
    sum.y += v.y;
    sum.z += v.z;
}

Vector3 PushAccumulator::Resolve() const
{
    Vector3 r = sum;
    if (r.LengthSquared() > largest) {
        Vector3 unit;
        Vector3::Normalized(&unit, r);
        const float length = std::sqrt(largest);
        r = Vector3{unit.x * length, unit.y * length, unit.z * length};
    }
    if (opposed != 0) {
        r = Vector3{r.x * 0.5f, r.y * 0.5f, r.z * 0.5f};
    }
    return r;
}

bool ComputePushRatios(const DataRow* ownClass, uint32_t ownClassId, float ownMass, const DataRow* otherClass,
                       uint32_t otherClassId, float otherMass, float* selfRatio, float* otherRatio)
{
    if (ownClass == nullptr || otherClass == nullptr) {
        return false;
    }
    float self = 1.0f;
    float other = 0.0f;
    const bool ownYields = PushClassYieldsTo(ownClass, otherClassId);
    const bool otherYields = PushClassYieldsTo(otherClass, ownClassId);
    const uint32_t ownPriority = RowWord(ownClass, kPriorityColumn);
    const uint32_t otherPriority = RowWord(otherClass, kPriorityColumn);
    if (ownYields != otherYields) {
        self = ownYields ? 0.0f : 1.0f;
        other = ownYields ? 1.0f : 0.0f;
    } else if (otherPriority < ownPriority) {
        self = 0.0f;
        other = 1.0f;
    } else if (otherPriority == ownPriority) {
        if (ownMass > 0.0f) {
            if (otherMass > 0.0f) {
                self = otherMass / (ownMass + otherMass);
                other = 1.0f - self;
            } else {
                self = 0.0f;
                other = 1.0f;
            }
        } else if (otherMass > 0.0f) {
            self = 1.0f;
            other = 0.0f;
        } else {
            self = 0.5f;
            other = 0.5f;
        }
    }
    *selfRatio = self;
    *otherRatio = other;
    return true;
}

#include "sound/MotionDetector.h"

void MotionDetector::Write(Slot& slot, const Vector3* points, uint32_t count, uint32_t flags)
{
    slot.pointCount = count < kMaxPoints ? count : kMaxPoints;
    for (uint32_t i = 0; i < slot.pointCount; ++i) {
        slot.points[i] = points[i];
    }
    slot.flags = flags;
    ++slot.writes;
}

void MotionDetector::SetPrimary(const Vector3* points, uint32_t count, uint32_t flags)
{
    Write(m_primary, points, count, flags);
}

void MotionDetector::SetLimb(uint32_t slot, const Vector3* points, uint32_t count, bool third)
{
    if (slot < kSlots) {
        Write(m_limbs[slot], points, count, third ? 1u : 0u);
    }
}

void MotionDetector::SetFoot(uint32_t slot, const Vector3* points, uint32_t count, int32_t material, float parameter,
                             uint32_t flags)
{
    if (slot < kFootSlots) {
        Write(m_feet[slot], points, count, flags);
        m_feet[slot].material = material;
        m_feet[slot].parameter = parameter;
    }
}

void MotionDetector::SetSwing(uint32_t slot, const Vector3* points, uint32_t count)
{
    if (slot < kSlots) {
        Write(m_swings[slot], points, count, 0);
    }
}

void MotionDetector::SetPointGroup(uint32_t slot, const Vector3* points, uint32_t count)
{
    if (slot < kSlots) {
        Write(m_groups[slot], points, count, 0);
    }
}

#include "physics/PhysicsCharacter.h"

#include "platform/core/DeltaTimer.h"

bool PhysicsCharacter::SetSkeletons(const SkeletonAttachEntry* entries, uint32_t count)
{
    if (entries == nullptr || count == 0 || count > kMaxSkeletons) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].skeleton == nullptr) {
            return false;
        }
    }
    m_skeletonCount = count;
    return true;
}

bool PhysicsCharacter::AddFeatureData(uint32_t kind, const void*)
{
    if (kind >= kFeatureKinds) {
        return false;
    }
    m_featureMask |= 1u << kind;
    if (m_featureOrderCount < sizeof(m_featureOrder)) {
        m_featureOrder[m_featureOrderCount++] = static_cast<uint8_t>(kind);
    }
    return true;
}

bool PhysicsCharacter::BindAnimation(const char* name, Resource* resource)
{
    if (name == nullptr || resource == nullptr) {
        return false;
    }
    ++m_boundAnimations;
    return true;
}

bool PhysicsCharacter::SetAnimationEntry(uint32_t entryId, Resource* resource)
{
    if (entryId >= kMaxAnimationEntries || resource == nullptr) {
        return false;
    }
    m_entryMask |= 1u << entryId;
    return true;
}

bool PhysicsCharacter::SetLodData(int32_t level, Resource* resource)
{
    if (level < 1 || level > 4 || resource == nullptr) {
        return false;
    }
    m_lodDataMask |= 1u << level;
    return true;
}

void PhysicsCharacter::SetFrameTime(const DeltaTimer& timer)
{
    m_frameSeconds = timer.DeltaSeconds();
}

bool PhysicsCharacter::SetLodLevel(int32_t level, int32_t value)
{
    m_lodLevel = level;
    m_lodValue = value;
    return true;
}

bool PhysicsCharacter::SetLodLevel2(int32_t level, uint8_t value)
{
    m_lodLevel2 = level;
    m_lodValue2 = value;
    return true;
}

void PhysicsCharacter::ResetPose(uint32_t mask)
{
    ++m_resetCount;
    m_lastResetMask = mask;
}

bool PhysicsCharacter::QuerySlopeDirection(Vector3* out) const
{
    if (!m_hasSlope || out == nullptr) {
        return false;
    }
    *out = m_slope;
    return true;
}

uint32_t PhysicsCharacter::ReadContactValues(float* out, uint32_t max) const
{
    const uint32_t n = m_contactCount < max ? m_contactCount : max;
    for (uint32_t i = 0; i < n; ++i) {
        out[i] = m_contacts[i];
    }
    return n;
}

void PhysicsCharacter::SetContactValues(const float* values, uint32_t count)
{
    m_contactCount = count < 2 ? count : 2;
    for (uint32_t i = 0; i < m_contactCount; ++i) {
        m_contacts[i] = values[i];
    }
}

#pragma once
// PhysicsCharacter: the physics side of one animated character or model-set skeleton: its
// skeletons, feature data, bound animations and per-frame settings. Made and freed by the
// CharacterPhysicsManager. So far it keeps what it is told (counts, masks, the last values) so
// that the animation and skeleton components can drive it; posing and simulation come with the
// character physics. Setters run on the component's job worker, one character per worker.
#include <cstdint>

#include "platform/core/Vector3.h"

class DeltaTimer;
class Resource;

// One skeleton of a SetSkeletons call: the node the skeleton hangs from on the previous one
// (null for the first), the skeleton's name and resource, and whether it is the root.
struct SkeletonAttachEntry {
    const char* attachNode = nullptr;
    const char* name = nullptr;
    Resource* skeleton = nullptr;
    bool root = false;
};

class PhysicsCharacter {
public:
    static constexpr uint32_t kMaxSkeletons = 3;
    static constexpr uint32_t kMaxAnimationEntries = 32;
    static constexpr uint32_t kFeatureKinds = 15;

    PhysicsCharacter() = default;
    PhysicsCharacter(const PhysicsCharacter&) = delete;
    PhysicsCharacter& operator=(const PhysicsCharacter&) = delete;

    // False for no entries, more than three, or an entry without a skeleton resource.
    bool SetSkeletons(const SkeletonAttachEntry* entries, uint32_t count);
    uint32_t GetSkeletonCount() const { return m_skeletonCount; }
    // Feature kinds 0 to 14; other kinds are refused.
    bool AddFeatureData(uint32_t kind, const void* data);
    uint32_t GetFeatureMask() const { return m_featureMask; }
    // The kinds in the order they were added (at most 32 kept).
    uint32_t GetFeatureOrderCount() const { return m_featureOrderCount; }
    uint8_t GetFeatureAt(uint32_t i) const { return i < m_featureOrderCount ? m_featureOrder[i] : 0xFF; }
    void FinishFeatures() { ++m_finishCount; }
    uint32_t GetFinishCount() const { return m_finishCount; }
    bool BindAnimation(const char* name, Resource* resource);
    uint32_t GetBoundAnimationCount() const { return m_boundAnimations; }
    // Entry ids below 32.
    bool SetAnimationEntry(uint32_t entryId, Resource* resource);
    uint32_t GetAnimationEntryMask() const { return m_entryMask; }
    // Level-of-detail data of level 1 to 4 (files of kind "skp").
    bool SetLodData(int32_t level, Resource* resource);
    uint32_t GetLodDataMask() const { return m_lodDataMask; }

    // Per-frame settings.
    void SetFrameTime(const DeltaTimer& timer);
    double GetFrameSeconds() const { return m_frameSeconds; }
    bool SetLodLevel(int32_t level, int32_t value);
    bool SetLodLevel2(int32_t level, uint8_t value);
    int32_t GetLodLevel() const { return m_lodLevel; }
    int32_t GetLodLevel2() const { return m_lodLevel2; }
    int32_t GetLodValue() const { return m_lodValue; }
    uint8_t GetLodValue2() const { return m_lodValue2; }
    void SetVisible(uint8_t visible) { m_visible = visible; }
    uint8_t IsVisible() const { return m_visible; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetUpdateMode(int32_t mode) { m_updateMode = mode; }
    int32_t GetUpdateMode() const { return m_updateMode; }
    void SetAlly(bool ally) { m_ally = ally ? 1 : 0; }
    bool IsAlly() const { return m_ally != 0; }
    // The pose the character follows (null: its own).
    void SetPoseSource(const void* source) { m_poseSource = source; }
    const void* GetPoseSource() const { return m_poseSource; }
    void ResetPose(uint32_t mask);
    uint32_t GetResetCount() const { return m_resetCount; }
    uint32_t GetLastResetMask() const { return m_lastResetMask; }
    void SetReferencePosition(const Vector3& position) { m_referencePosition = position; }
    const Vector3& GetReferencePosition() const { return m_referencePosition; }
    // The direction of query 6 (the ground slope); false while none is known.
    bool QuerySlopeDirection(Vector3* out) const;
    void SetSlopeDirection(const Vector3& direction) { m_slope = direction, m_hasSlope = true; }
    // Up to `max` contact values; returns how many were written (none is an answer too).
    uint32_t ReadContactValues(float* out, uint32_t max) const;
    void SetContactValues(const float* values, uint32_t count);
    // Drops the handles queued for release.
    void ReleaseQueuedHandles() { ++m_handleReleases; }
    uint32_t GetHandleReleaseCount() const { return m_handleReleases; }
    // Whether the character has frame work to be scheduled (set by its owner).
    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    // Counted by the scheduler's hand-over.
    void OnScheduled() { ++m_scheduledCount; }
    uint32_t GetScheduledCount() const { return m_scheduledCount; }

private:
    uint32_t m_skeletonCount = 0;
    uint32_t m_featureMask = 0;
    uint8_t m_featureOrder[32] = {};
    uint32_t m_featureOrderCount = 0;
    uint32_t m_finishCount = 0;
    uint32_t m_boundAnimations = 0;
    uint32_t m_entryMask = 0;
    uint32_t m_lodDataMask = 0;
    double m_frameSeconds = 0.0;
    int32_t m_lodLevel = 0;
    int32_t m_lodValue = 0;
    int32_t m_lodLevel2 = 0;
    uint8_t m_lodValue2 = 0;
    uint8_t m_visible = 1;
    uint8_t m_enabled = 1;
    uint8_t m_ally = 0;
    uint8_t m_active = 1;
    int32_t m_updateMode = 0;
    const void* m_poseSource = nullptr;
    uint32_t m_resetCount = 0;
    uint32_t m_lastResetMask = 0;
    Vector3 m_referencePosition;
    Vector3 m_slope;
    bool m_hasSlope = false;
    float m_contacts[2] = {};
    uint32_t m_contactCount = 0;
    uint32_t m_handleReleases = 0;
    uint32_t m_scheduledCount = 0;
};

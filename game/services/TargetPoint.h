#pragma once
// TargetPoint: a shared description of what something aims at: a fixed point in the sectored
// world, an entity, an object attached to an entity or a named locator of an entity, with a
// radius, an optional direction and nine blocking flags. Made by the TargetPointManager from its
// pool of 224 and kept by reference (the count starts at 1); the manager re-reads the position
// of every point from its source once per frame and turns a point whose source is gone into
// kind 0. The getters take no lock and are used from the main thread and frame jobs; the last
// release may happen on any thread.
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class TargetPointAttachment;
class TargetPointManager;

// What TargetPoint::MeasureTo finds: the offset to the other point and the horizontal and
// three-dimensional distances less both radii (negative when the spheres overlap).
struct TargetMeasure {
    float dx = 0.0f;
    float dy = 0.0f;
    float dz = 0.0f;
    float horizontalDistance = 0.0f;
    float distance = 0.0f;
};

class TargetPoint final : public RefCountedObject {
public:
    enum Kind : uint32_t { kNone = 0, kEntity = 1, kFixed = 2, kAttachedObject = 3, kLocator = 4 };

    static constexpr uint32_t kStateUnbound = 1u << 0;    // set at creation, on kind-3/4 copies and failed refreshes
    static constexpr uint32_t kStateNotMarkable = 1u << 4;
    static constexpr uint32_t kBlockingFlagCount = 9;
    static constexpr uint32_t kBlockingMask = (1u << kBlockingFlagCount) - 1;
    // The default direction: none (length 0).
    static constexpr Vector3 kDefaultDirection{};

    explicit TargetPoint(TargetPointManager* manager);
    ~TargetPoint() override;

    // Kind 0 is never usable; a point of an entity is usable only while the entity exists and
    // is active; then it is usable when no blocking flag is set.
    bool IsUsable() const;
    // Sets blocking flag `bit` (0 to 8), or clears it when `clear`.
    void SetFlag(uint32_t bit, bool clear);
    bool GetWorldPosition(WorldPosition* out) const;
    // Moves a fixed point; false for other kinds.
    bool SetWorldPosition(const WorldPosition& position);
    // The stored direction when it has a length; otherwise the forward axis of the point's
    // entity; false when neither is there.
    bool GetDirection(float* x, float* y, float* z) const;
    // False when either point is kind 0; with a null output only the check is made.
    bool MeasureTo(const TargetPoint& other, TargetMeasure* out) const;
    // Follows point (name, index) of an attached object of an entity (kind 3).
    void BindToLocator(TargetPointAttachment& source, const char* name, uint32_t index);
    // Takes over the other point's target.
    void CopyFrom(const TargetPoint& other);
    bool CanLockOn() const;
    bool IsMarkable() const;

    // Re-reads the position from the source; false when the source is gone (the point is then
    // cleared to kind 0, keeping its position). Called by the manager's update.
    bool Refresh();
    // Kind 0 without an entity, source, radius, locator or direction; state bit 0 set; the
    // position stays.
    void ClearTarget();

    // Holders fill in an entity or a fixed position together with its kind.
    void SetEntity(uint32_t entity) { m_entity = entity; }
    void SetKind(Kind kind) { m_kind = kind; }
    void SetRadius(float radius) { m_radius = radius; }
    void SetLocator(uint32_t locator) { m_locator = locator; }
    void SetDirection(const Vector3& direction) { m_direction = direction; }
    void SetStateBits(uint32_t bits) { m_state = bits; }

    Kind GetKind() const { return m_kind; }
    uint32_t GetEntity() const { return m_entity; }
    float GetRadius() const { return m_radius; }
    uint32_t GetLocator() const { return m_locator; }
    uint32_t GetState() const { return m_state; }
    uint32_t GetBlockingFlags() const { return m_blocking; }
    const void* GetSourceKey() const { return m_source; }
    const char* GetPointName() const { return m_pointName; }
    uint32_t GetPointIndex() const { return m_pointIndex; }
    const WorldPosition& GetPosition() const { return m_position; }

private:
    friend class TargetPointManager;

    void OnFinalRelease() override;
    void Destroy() override;
    bool RefreshFromEntityPosition();
    bool RefreshFromEntity();
    bool RefreshFromAttachedObject();

    TargetPointManager* m_manager;
    TargetPoint* m_next = nullptr;  // active-list links
    TargetPoint* m_previous = nullptr;
    bool m_linked = false;
    WorldPosition m_position;
    Vector3 m_direction = kDefaultDirection;
    Kind m_kind = kNone;
    const void* m_source = nullptr;  // kind 3: the attached object's key
    const char* m_pointName = nullptr;
    uint32_t m_pointIndex = 0;
    uint32_t m_entity = 0;
    float m_radius = 0.0f;
    uint32_t m_locator = 0;
    uint32_t m_state = kStateUnbound;
    uint32_t m_blocking = 0;
};

// The first usable point the entity registered (with `boundOnly`, also having a kind, an entity
// and state bit 0); null for entity 0 or none.
TargetPoint* FindEntityTargetPoint(uint32_t entity, bool boundOnly);
// The point itself when usable; else a usable point of its entity or of up to 16 entities linked
// to it; null when none.
TargetPoint* ResolveUsableTargetPoint(TargetPoint* point, bool boundOnly);

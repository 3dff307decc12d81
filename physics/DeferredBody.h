#pragma once
// DeferredBody: a collision body with one shape that gameplay configures at any time (a
// persistent query volume, a placed prop, a terrain tile) and that the collision query manager
// creates, moves, rebuilds and removes in the physics world at its next processing pass. Every
// change marks it dirty with its listener (the manager) at most once per pass. Reference counted;
// made by CollisionQueryManager::CreateDeferredBody or CreateQueuedBody and usually released
// through CollisionQueryManager::ReleaseBodyDeferred. Configured on gameplay threads; synced by
// the manager under its own locks.
#include <cstdint>

#include "physics/BodyShapeFill.h"
#include "physics/CollisionBody.h"
#include "physics/ShapeDesc.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class DeferredBody;
struct CollisionQueryRunner;

// Told when a deferred body changed and wants the next pass.
class DeferredBodyListener {
public:
    virtual ~DeferredBodyListener() = default;
    virtual void MarkDirty(DeferredBody* body) = 0;
    // The body is going: take it out of every list it is in.
    virtual void Forget(DeferredBody* body) = 0;
};

class DeferredBody : public CollisionBody {
public:
    static constexpr int32_t kObjectKind = 2;
    static constexpr uint32_t kMaxParts = 8;
    static constexpr float kDefaultMass = 100.0f;
    // Flag bits.
    static constexpr uint32_t kCreatePending = 0x1;
    static constexpr uint32_t kRebuildPending = 0x2;
    static constexpr uint32_t kMovePending = 0x4;
    static constexpr uint32_t kListenerNotified = 0x8;
    static constexpr uint32_t kDefaultFilterForParts = 0x10;
    static constexpr uint32_t kInActivationList = 0x20;
    static constexpr uint32_t kQueued = 0x40;

    DeferredBody() : CollisionBody(kObjectKind) {}

    // Copies the shape and default properties, drops the part records, stores mass and place,
    // marks creation pending. Always true.
    bool Setup(const ShapeDesc& shape, const ShapeChildProperties& defaults, float mass, const WorldPosition& position,
               const Vector3& rotation);
    // The same with up to 8 caller-owned part records (kept as pointers); `defaultFilter` makes
    // every part use the default filter.
    bool SetupWithParts(const ShapeDesc& shape, const ShapeChildProperties& defaults, const void* const* parts,
                        uint32_t count, float mass, const WorldPosition& position, const Vector3& rotation,
                        bool defaultFilter);
    // The pass over a dirty or newly queued body: creates, rebuilds or moves the body in the
    // world as its flags ask (the place converted with the runner's origin; `reset` is the
    // move's reset flag), then puts it in or out of the world by its layers and lets the
    // listener be told again. Without a body interface only the flags and activation change.
    void Sync(const CollisionQueryRunner& runner, bool reset);
    // Stores a new place, marks the move pending and tells the listener.
    void MoveTo(const WorldPosition& position, const Vector3& rotation);
    // Tells the listener once until the next pass clears the mark.
    void NotifyChange();
    // The pass is done with the body: the listener may be told again.
    void ClearNotified() { m_flags &= ~kListenerNotified; }

    void SetListener(DeferredBodyListener* listener) { m_listener = listener; }
    const ShapeDesc& GetShape() const override { return m_shape; }
    // Child properties by shape kind: a custom shape's part records (the default filter
    // without records), a height field's source for the hit cell, a compound's property
    // records; every other case, an index out of range included, the defaults.
    CollisionFilter GetChildFilter(uint32_t child) const override;
    uint32_t GetChildSurfaceId(uint32_t child) const override;
    float GetChildSurfaceValue(uint32_t child) const override;
    uint32_t GetChildSurfaceColour(uint32_t child) const override;
    uint64_t GetChildUserValue(uint32_t child) const override;
    const ShapeChildProperties& GetDefaults() const { return m_defaults; }
    const WorldPosition& GetWorldPosition() const override { return m_position; }
    const Vector3& GetRotation() const { return m_rotation; }
    float GetMass() const { return m_mass; }
    uint32_t GetPartCount() const { return m_partCount; }
    const void* GetPart(uint32_t index) const { return index < m_partCount && index < kMaxParts ? m_parts[index] : nullptr; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

protected:
    void OnFinalRelease() override;
    bool OnActivationLayerChanged(uint32_t layer, bool enabled) override;
    void OnAlwaysActiveChanged(bool alwaysActive) override;
    void OnScaleChanged() override;

private:
    // Hands the body to the body interface; false when it refused it (kinds without a body
    // count as made).
    bool CreateBody(const Vector3& at);
    const CollisionPartRecord* PartRecord(uint32_t child) const;
    const ShapeChildProperties* CompoundProperties(uint32_t child) const;

    ShapeDesc m_shape;
    ShapeChildProperties m_defaults;
    const void* m_parts[kMaxParts] = {};
    uint32_t m_partCount = 0;
    float m_mass = kDefaultMass;
    WorldPosition m_position;
    Vector3 m_rotation;
    uint32_t m_flags = kListenerNotified;
    DeferredBodyListener* m_listener = nullptr;
};

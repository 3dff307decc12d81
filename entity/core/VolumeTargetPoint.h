#pragma once
// Target points that follow an entity's attached volume: the volume acts as the point's source
// (its entity, its identity, its place and the radius of its shape), and the volume records the
// point as its user. The point is refreshed every frame through the entity's attached-object
// component and becomes kind 0 once the volume has gone. Main thread.
#include <cstdint>

#include "game/services/TargetPointSources.h"

class AttachedCollisionObject;
class TargetPoint;
struct ShapeDesc;

// The volume kinds that carry a target point: one of the points an entity lists for attackers
// (its radius comes from the volume's record), and the entity's single body point.
constexpr int32_t kListedTargetVolumeKind = 11;
constexpr int32_t kBodyTargetVolumeKind = 12;

class VolumeTargetSource final : public TargetPointAttachment {
public:
    explicit VolumeTargetSource(AttachedCollisionObject& volume) : m_volume(volume) {}

    uint32_t GetEntityId() const override;
    // The volume's own address: what the entity's attached-object component finds it by.
    const void* GetKey() const override;
    // A volume is a single point: its current place, whatever the name and index.
    bool GetPointPosition(const char* name, uint32_t index, WorldPosition* out) const override;
    float GetRadius() const override;
    // The volume takes the listener's kind with the point as its user.
    void AddListener(uint32_t kind, TargetPoint* point) override;

    // The radius of a round shape (sphere, capsule, cylinder, sector); 0 for any other.
    static float ShapeRadius(const ShapeDesc& shape);

private:
    AttachedCollisionObject& m_volume;
};

// A new target point (one reference for the caller) bound to the volume with the point name and
// locator id; the volume then has kind `kind` and the point as its user. Null when there is no
// target point manager or its pool is spent.
TargetPoint* CreateVolumeTargetPoint(AttachedCollisionObject& volume, const char* name, uint32_t locator,
                                     int32_t kind);

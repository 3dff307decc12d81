#pragma once
// PlacedPoint: a point that a built model set places in the world (a kind-2003 node) as the
// placed-object side sees it. Points of sub-kind 6 are listed by the PlacedObjectRegistry while
// they exist. Main thread.
#include <cstdint>

struct WorldPosition;

class PlacedPoint {
public:
    virtual ~PlacedPoint() = default;
    virtual int32_t GetSubKind() const = 0;
    // The point in the sectored world; false when there is no sector grid.
    virtual bool GetWorldPosition(WorldPosition* out) = 0;
    virtual void GetWorldTranslation(float out[3]) = 0;
    // The value of the main part of the placed object the point's entity came from; 0 when none.
    virtual uint32_t GetPartValue() const = 0;
    // The layout id of the point's entity, or the registry's default when it has none.
    virtual uint32_t GetLayoutId() const = 0;
    virtual int32_t GetNodeId() const = 0;
    // The point's value (sub-kind 6 only; 0 for the others).
    virtual int32_t GetValue() const = 0;
};

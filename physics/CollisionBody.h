#pragma once
// CollisionBody: what every collision object carries for the physics world and for gameplay:
// the owner record (entity id, link kind and target), the set of disabled activation layers
// (19 layers, 0 to 18), an activation flag word, a uniform scale and the object kind. Gameplay
// switches layers on and off through SetLayerEnabled; a derived object hears the change. Owned by
// its collision object; main thread and the physics step, which do not overlap.
#include <cstdint>

#include "physics/CollisionFilter.h"
#include "platform/core/RefCountedObject.h"

struct ShapeDesc;
struct WorldPosition;

struct CollisionBodyOwner {
    uint32_t entityId = 0;
    uint32_t words[2] = {};
    int32_t linkKind = 0;  // 0 none; what the link target is depends on it
    void* linkTarget = nullptr;
    uint64_t extra = 0;
    uint8_t updateEachFrame = 0;
};

class CollisionBody : public RefCountedObject {
public:
    static constexpr uint32_t kLayerCount = 19;
    static constexpr uint32_t kLayerMask = (1u << kLayerCount) - 1;

    explicit CollisionBody(int32_t kind) : m_kind(kind) {}

    // Layer 0 to 18 on or off; a layer past 18 is a programming error that stops the program.
    void SetLayerEnabled(uint32_t layer, bool enabled);
    bool IsLayerEnabled(uint32_t layer) const { return layer < kLayerCount && ((m_disabledLayers >> layer) & 1) == 0; }
    uint32_t GetDisabledLayers() const { return m_disabledLayers; }
    uint32_t GetActivationFlags() const { return m_activationFlags; }
    void SetActivationFlags(uint32_t flags) { m_activationFlags = flags; }
    float GetScale() const { return m_scale; }
    void SetScale(float scale)
    {
        m_scale = scale;
        OnScaleChanged();
    }
    int32_t GetKind() const { return m_kind; }
    CollisionBodyOwner& Owner() { return m_owner; }
    const CollisionBodyOwner& Owner() const { return m_owner; }

    // Where the object is and what shape it has; an object without either answers a position
    // without sector at the world origin and an empty shape (kind 0).
    virtual const WorldPosition& GetWorldPosition() const;
    virtual const ShapeDesc& GetShape() const;
    // The properties of the child that a hit's surface attribute `child` names; an object
    // without children of its own answers the defaults (no filter, surface id 0, value 0,
    // every colour bit set, user value 0).
    virtual CollisionFilter GetChildFilter(uint32_t child) const { (void)child; return {}; }
    virtual uint32_t GetChildSurfaceId(uint32_t child) const { (void)child; return 0; }
    virtual float GetChildSurfaceValue(uint32_t child) const { (void)child; return 0.0f; }
    virtual uint32_t GetChildSurfaceColour(uint32_t child) const { (void)child; return 0xFFFFFFFFu; }
    virtual uint64_t GetChildUserValue(uint32_t child) const { (void)child; return 0; }

protected:
    virtual void OnActivationLayerChanged(uint32_t layer, bool enabled) { (void)layer, (void)enabled; }
    virtual void OnScaleChanged() {}

private:
    CollisionBodyOwner m_owner;
    uint32_t m_disabledLayers = 0;
    uint32_t m_activationFlags = 0;
    float m_scale = 1.0f;
    int32_t m_kind;
};

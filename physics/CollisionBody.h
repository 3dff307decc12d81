#pragma once
// CollisionBody: what every collision object carries for the physics world and for gameplay:
// the owner record (entity id, link kind and target), the body interface that holds its body
// (the CollisionBody's own address is that body's key, so every hit on the body reports it),
// the set of disabled activation layers (19 layers, 0 to 18), an activation flag word, a uniform
// scale and the object kind. Gameplay switches layers on and off through SetLayerEnabled; a
// derived object hears the change, and UpdateActivation puts the body in or out of the world:
// it is wanted there when it is always active or no layer is disabled. Owned by its collision
// object; main thread and the physics step, which do not overlap.
#include <cstdint>

#include "physics/BodyOwnerRecord.h"
#include "physics/CollisionFilter.h"
#include "platform/core/RefCountedObject.h"

class CollisionObjectList;
class CollisionObjectPool;
class PhysicsBodyInterface;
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

    // Activation flag bits.
    static constexpr uint32_t kInSimulation = 0x1;
    static constexpr uint32_t kAlwaysActive = 0x2;
    static constexpr uint32_t kDetachedFromOwner = 0x8;

    explicit CollisionBody(int32_t kind) : m_kind(kind) {}

    // Layer 0 to 18 on or off, then the layer hook's answer; a layer past 18 is a programming
    // error that stops the program.
    bool SetLayerEnabled(uint32_t layer, bool enabled);
    bool IsLayerEnabled(uint32_t layer) const { return layer < kLayerCount && ((m_disabledLayers >> layer) & 1) == 0; }
    // The target takes the source's disabled layers and always-active bit and hears every
    // layer (0 to 18, in order) and then the always-active bit.
    static void CopyActivationLayers(CollisionBody& target, const CollisionBody& source);
    // Always active, or no layer disabled.
    bool IsWantedInSimulation() const
    {
        return (m_activationFlags & kAlwaysActive) != 0 || (m_disabledLayers & kLayerMask) == 0;
    }
    // Adds the body to its world or removes it when that differs from where it is now (in the
    // simulation and existing); the in-simulation bit then follows what is wanted.
    void UpdateActivation();
    // Whether the object's body may be in the world at all.
    virtual bool Exists() const { return true; }

    BodyKey GetBodyKey() const { return reinterpret_cast<BodyKey>(this); }
    PhysicsBodyInterface* GetBodyInterface() const { return m_bodyInterface; }
    void SetBodyInterface(PhysicsBodyInterface* bodyInterface) { m_bodyInterface = bodyInterface; }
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
    // The id the collision query manager gave the object (never 0 for its objects; 0 otherwise).
    uint64_t GetObjectId() const { return m_objectId; }
    void SetObjectId(uint64_t id) { m_objectId = id; }
    // The pool whose block holds the object: its last release returns the block there. Objects
    // made with new (no pool) are deleted.
    void SetHomePool(CollisionObjectPool* pool) { m_homePool = pool; }
    bool HasHomePool() const { return m_homePool != nullptr; }
    // The live list the object is in (set by the list): the object leaves it when it goes.
    void SetHomeList(CollisionObjectList* list) { m_homeList = list; }
    // The object's place in its kind's list of the collision query manager, -1 while in none.
    int64_t GetListIndex() const { return m_listIndex; }
    void SetListIndex(int64_t index) { m_listIndex = index; }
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
    virtual bool OnActivationLayerChanged(uint32_t layer, bool enabled)
    {
        (void)layer, (void)enabled;
        return true;
    }
    virtual void OnAlwaysActiveChanged(bool alwaysActive) { (void)alwaysActive; }
    virtual void OnScaleChanged() {}
    void Destroy() override;

private:
    CollisionBodyOwner m_owner;
    PhysicsBodyInterface* m_bodyInterface = nullptr;
    CollisionObjectPool* m_homePool = nullptr;
    CollisionObjectList* m_homeList = nullptr;
    uint64_t m_objectId = 0;
    int64_t m_listIndex = -1;
    uint32_t m_disabledLayers = 0;
    uint32_t m_activationFlags = 0;
    float m_scale = 1.0f;
    int32_t m_kind;
};

#pragma once
// AttachedCollisionObject: a collision volume that follows something moving every frame (a limb,
// a weapon, a carried prop): its shape and default child properties (whose filter carries the
// volume's category mask), where it was at the last sync and where it is now, and its rotation.
// It may carry child objects at fixed local transforms in two child lists: list 1 is kept by the
// owning subsystem, list 2 holds the links this object made itself (a chain of spheres, up to 64)
// and is allocated on first use. Moving the object moves its children; layer, always-active and
// scale changes are forwarded to them. The owner record's link kind is the volume's kind number
// (what the volume is used for) and its link target the user that kind gives it. Reference
// counted; each child entry holds a reference of its child. Made by the collision query manager
// (CreateAttachedHierarchy) for an entity's attached-object component. Placed on the main thread
// or one job worker per owner; read by job workers while nothing moves it.
#include <cstdint>

#include "physics/CollisionBody.h"
#include "physics/ShapeDesc.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

struct CompoundShapeEntry;
struct CollisionQueryRunner;
class CollisionResultList;
class DeltaTimer;
class CollisionQueryManager;

// Takes the bodies a hierarchy query finds, one by one.
class CollisionBodyWriter {
public:
    virtual void Write(CollisionBody* body) = 0;

protected:
    ~CollisionBodyWriter() = default;
};

class AttachedCollisionObject : public CollisionBody {
public:
    static constexpr int32_t kObjectKind = 1;
    static constexpr uint32_t kChildListCapacity = 64;
    // Flag bits.
    static constexpr uint32_t kBodyExists = 0x1;
    static constexpr uint32_t kCreatePending = 0x2;
    static constexpr uint32_t kRebuildPending = 0x4;
    static constexpr uint32_t kMovePending = 0x8;
    static constexpr uint32_t kNotInWorld = 0x10;
    static constexpr uint32_t kIsChild = 0x20;
    static constexpr uint32_t kSetUp = 0x80;
    static constexpr uint32_t kMovedByParent = 0x100;
    // Activation flag bits: the volume keeps pushing (and is always placed) while a layer of it
    // is switched off; placement pauses while a layer is off.
    static constexpr uint32_t kPushesWhileDisabled = 0x2;
    static constexpr uint32_t kPausesWhileDisabled = 0x4;

    // One child: its rotation rows and translation relative to this object, and the child.
    struct ChildEntry {
        float rotation[3][3];
        Vector3 translation;
        AttachedCollisionObject* child;
    };
    struct ChildList {
        uint32_t count = 0;
        ChildEntry entries[kChildListCapacity];
    };

    AttachedCollisionObject() : CollisionBody(kObjectKind) {}
    // The manager whose live list the object may be in (told at the last release).
    void SetManager(CollisionQueryManager* manager) { m_manager = manager; }
    ~AttachedCollisionObject() override;

    // Takes the shape and default properties, places the volume (previous and current place
    // alike) and marks it for creation. Always true.
    bool Setup(const ShapeDesc& shape, const ShapeChildProperties& defaults, const WorldPosition& position,
               const Vector3& rotation);
    bool Setup(const ShapeDesc& shape, const WorldPosition& position, const Vector3& rotation)
    {
        return Setup(shape, ShapeChildProperties{}, position, rotation);
    }
    // Turns the shape into a compound of `count` part children: child i takes entry i's shape
    // and pose, reports surface attribute i and has a copy of `parameters` as its property
    // record (its filter is the child's filter). The volume owns the arrays from then on. False
    // when the arrays cannot be allocated (the compound then builds no child); no entries or a
    // count of 0 or less change nothing and answer false.
    bool SetCompoundShape(const CompoundShapeEntry* entries, int32_t count, const ShapeChildProperties& parameters);
    // The first placement also sets the previous place; children move to their places.
    void SetTransform(const WorldPosition& position, const Vector3& rotation);
    // As SetTransform, but previous := current: a child does not sweep.
    void SetChildTransform(const WorldPosition& position, const Vector3& rotation);
    // Previous := current, for the object and every child, so a jump is not swept.
    void CommitPrevious();
    // Sphere, capsule and cylinder only; a change within the float epsilon is ignored.
    void SetRadius(float radius);
    // Capsule only: the half length of the straight part.
    void SetCapsuleHalfHeight(float halfLength);

    // The per-frame pass over a listed object: takes the displacement since the last pass (when
    // the frame advanced), creates or rebuilds its part body, re-enables a body that was taken
    // out, applies activation and moves the body. A refused creation keeps the flags for the
    // next pass. An object whose default filter collides with nothing is never created.
    void Sync(const CollisionQueryRunner& runner, const DeltaTimer& timer);
    // The frame's movement of the object (current minus previous place at the last pass).
    const Vector3& GetDisplacement() const { return m_displacement; }
    // Moved by more than the float epsilon, or a child of list 1 (at any depth) is.
    bool IsMoving() const;

    // Bodies the object's body overlaps, with those of its list-1 children at any depth, minus
    // what its list-2 children overlap; into the list's raw buffer. Without a writer the count
    // of entries (excluded ones nulled), with one the count handed to it (those passing the
    // angle filter). 0 while the body is out of the simulation or does not exist.
    int32_t CollectOverlaps(LayerMask mask, CollisionResultList* list, CollisionBodyWriter* writer);
    // Casts a sphere of the shape's radius along the displacement (sphere shapes and kind 10
    // only; a still object casts nothing), then sweeps every list-1 child the same way; the
    // bodies hit go to the writer.
    void SweepBodies(const CollisionQueryManager& casts, LayerMask mask, CollisionResultList* list,
                     CollisionBodyWriter* writer) const;
    // The angle filter: bodies pass when the half range is 0 or less, or when the direction to
    // them lies within the half range of the centre angle about the object's forward axis.
    void SetAngleFilter(float centre, float halfRange)
    {
        m_angleCentre = centre;
        m_angleHalfRange = halfRange;
    }
    bool PassesAngleFilter(const CollisionBody* other) const;

    // Appends a child at `offset` (identity rotation) to child list 2, which takes a reference of
    // it; the child takes this object's activation layers. The child's object id; 0 (nothing
    // attached) when the list is full or the child is this object or one of its ancestors.
    uint64_t AttachChild(AttachedCollisionObject* child, const Vector3& offset);
    // Removes entry `index` of list 1 or 2 (later entries move down) and drops its reference.
    void RemoveChildEntry(uint32_t list, uint32_t index);
    uint32_t GetChildCount(uint32_t list) const;
    AttachedCollisionObject* GetChild(uint32_t list, uint32_t index) const;

    // The kind number the volume was made for and the user that kind gives it.
    int32_t GetVolumeKind() const { return Owner().linkKind; }
    void SetVolumeKind(int32_t kind, void* user)
    {
        Owner().linkKind = kind;
        Owner().linkTarget = user;
    }
    // A switched-off volume has a layer off and does not push while disabled.
    bool Exists() const override { return (m_flags & kNotInWorld) == 0; }
    bool IsSwitchedOff() const { return GetDisabledLayers() != 0 && (GetActivationFlags() & kPushesWhileDisabled) == 0; }

    // A value the volume's user gives it (a hit group, a damage kind) and the record it was made
    // from (not owned).
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }
    const void* GetRecord() const { return m_record; }
    void SetRecord(const void* record) { m_record = record; }

    const ShapeDesc& GetShape() const override { return m_shape; }
    // A compound answers its children's property records by surface attribute (the child's
    // index); any other shape, and an index past the children, answers the default properties.
    CollisionFilter GetChildFilter(uint32_t child) const override { return ChildProperties(child).filter; }
    uint32_t GetChildSurfaceId(uint32_t child) const override { return ChildProperties(child).surfaceId; }
    float GetChildSurfaceValue(uint32_t child) const override { return ChildProperties(child).surfaceValue; }
    uint32_t GetChildSurfaceColour(uint32_t child) const override { return ChildProperties(child).surfaceColour; }
    uint64_t GetChildUserValue(uint32_t child) const override { return ChildProperties(child).userValue; }
    const ShapeChildProperties& GetDefaults() const { return m_defaults; }
    const WorldPosition& GetWorldPosition() const override { return m_position; }
    const WorldPosition& GetPreviousPosition() const { return m_previous; }
    const Vector3& GetRotation() const { return m_rotation; }
    uint32_t GetFlags() const { return m_flags; }

protected:
    void OnFinalRelease() override;
    bool OnActivationLayerChanged(uint32_t layer, bool enabled) override;
    void OnAlwaysActiveChanged(bool alwaysActive) override;
    void OnScaleChanged() override;

private:
    bool CreateBody(const Vector3& at);
    int32_t CollectRaw(LayerMask mask, uint64_t* out, int32_t capacity);
    const ShapeChildProperties& ChildProperties(uint32_t child) const;
    void FreeOwnedCompound();
    ChildList* ListOf(uint32_t list) const { return list == 1 ? m_children1 : list == 2 ? m_children2 : nullptr; }
    void MoveChildren();
    // Whether `object` is this one or a child of it at any depth.
    bool IsOrHolds(const AttachedCollisionObject* object) const;
    // Calls f(entry) for every entry with a child, list 1 first.
    template <class F>
    void ForEachChild(F f) const
    {
        for (ChildList* list : {m_children1, m_children2}) {
            for (uint32_t i = 0; list != nullptr && i < list->count; ++i) {
                if (list->entries[i].child != nullptr)
                    f(list->entries[i]);
            }
        }
    }

    ShapeDesc m_shape;
    ShapeChildProperties m_defaults;
    WorldPosition m_previous;
    WorldPosition m_position;
    Vector3 m_rotation;
    Vector3 m_displacement;
    float m_angleCentre = 0.0f;
    float m_angleHalfRange = 0.0f;
    ChildList* m_children1 = nullptr;
    ChildList* m_children2 = nullptr;
    const void* m_record = nullptr;
    CollisionQueryManager* m_manager = nullptr;
    int32_t m_value = 0;
    uint32_t m_flags = 0;
    bool m_ownsCompound = false;  // the shape's part-compound arrays are this volume's
};

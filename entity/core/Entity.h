#pragma once
// Entity: the record of one gameplay entity: its id and origin, its scene node, its world, its
// time-scale factors, the set of component types it has and twelve state bits that switch
// behaviours of its components off. Everything else lives in components. Records are blocks of
// the entity manager's record pool; the manager makes and destroys them on the main thread.
// Activate may be called from any thread; worker threads otherwise only read.
#include <cstdint>

#include "entity/core/ComponentMask.h"
#include "entity/core/EntityId.h"
#include "platform/scene/WorldPosition.h"

class CharacterComponent;
class CharacterStateComponent;
class Component;
class DeltaTimer;
class EntityLinkComponent;
class SceneNode;
struct EntityStateChange;

// Entity flag bits.
enum EntityFlag : uint32_t {
    kEntityFlag0 = 0x1,               // from creation flag 0
    kEntityDeferredTransform = 0x2,   // on the deferred-transform list
    kEntityFlag4 = 0x4,               // from creation flag 6
    kEntityFlag8 = 0x8,               // from creation flag 7
    kEntityActive = 0x10,
    kEntityTransformPending = 0x20,
    kEntityTimeScaleReplaces = 0x40,
    kEntityReady = 0x80,
    kEntityActivationPending = 0x100,
    kEntityOptionVariant = 0x200,     // from creation flag 1
    kEntityFlag400 = 0x400,           // from creation flag 27
    kEntityDestructionRequested = 0x800,
    kEntityBeingRemoved = 0x2000,
};

constexpr uint32_t kEntityStateBitCount = 12;

class Entity {
public:
    // Takes over the caller's reference to `node` (may be null in tests of the record alone).
    Entity(EntityId id, uint32_t originId, SceneNode* node);
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    EntityId GetId() const { return m_id; }
    uint32_t GetOriginId() const { return m_originId; }
    // The listener category: the origin id's kind byte.
    uint32_t GetCategory() const { return m_originId >> 24; }
    uint8_t GetWorldIndex() const { return m_worldIndex; }
    // The entity this one is linked to by id (0: none); it also picks variations.
    uint32_t GetLinkId() const { return m_linkId; }
    void SetLinkId(uint32_t id) { m_linkId = id; }
    SceneNode* GetSceneNode() const { return m_node; }
    SceneNode* GetAttachNode() const { return m_attachNode; }
    uint32_t GetFlags() const { return m_flags; }
    bool HasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    void SetFlags(uint32_t flags) { m_flags |= flags; }
    void ClearFlags(uint32_t flags) { m_flags &= ~flags; }
    const ComponentMask& GetComponentMask() const { return m_components; }
    uint32_t GetStateBits() const { return m_stateBits; }
    bool IsStateBitSet(uint32_t bit) const { return bit < kEntityStateBitCount && ((m_stateBits >> bit) & 1) != 0; }
    CharacterComponent* GetCharacterComponent() const { return m_character; }

    // The component of the type, asked of its manager only when the mask has the type's bit;
    // null for a null entity and for indices outside 1 to 96.
    static Component* GetComponent(ComponentTypeIndex index, const Entity* entity);
    Component* GetComponent(ComponentTypeIndex index) const { return GetComponent(index, this); }
    template <class T>
    T* Get() const
    {
        return static_cast<T*>(GetComponent(g_componentTypeIndex<T>, this));
    }
    // The entity's state machine component, the one most character components look up; null
    // for a null entity or one without it.
    static CharacterStateComponent* GetCharacterStateComponent(const Entity* entity);

    // On the main thread: activates a ready, inactive entity (listeners told before and after)
    // and answers true; marks one that is not ready yet as activation-pending and answers false;
    // false when already active. On any other thread: queues the activation, true.
    bool Activate();
    // Sets (enable false) or clears (enable true) state bit `bit` and tells the components that
    // react to state bits; nothing happens when the bit already has that value.
    void SetStateFlag(uint32_t bit, bool enable);
    // As SetStateFlag with the whole record; `force` tells the components although nothing
    // changed. Bits of 12 and above are refused.
    void ApplyStateFlag(const EntityStateChange& change);
    // Destruction requested, state bit 9 set or flag 0x2000 set.
    bool IsBeingRemoved() const;
    // Null: the entity's own node.
    void SetAttachNode(SceneNode* node);

    // Placement. The entity's place is its scene node: the parent is the sector node and the
    // local position the offset inside the sector.
    void GetWorldPosition(WorldPosition* out) const;
    // Places the scene node under the position's sector node at its local offset.
    void SetWorldPosition(const WorldPosition& position);
    // The point of the ground below the entity (a ray 300.1 down from 0.1 above it); its own
    // position when nothing is hit or when it is being removed.
    void GetGroundPosition(WorldPosition* out) const;
    void GetForward(float out[3]) const;
    // The forward direction flattened onto the ground plane; (0, 0, 0) facing straight up.
    void GetFlatForward(float out[3]) const;
    // Moves the entity at once (characters move with their body later) and clears
    // transform-pending; the result is the character teleport's, 0 otherwise.
    uint64_t SetWorldTransform(const WorldPosition& position, const float rotation[3], uint8_t options);
    // As SetWorldTransform without options, leaving transform-pending alone.
    void PlaceAt(const WorldPosition& position, const float rotation[3]);
    // Tells the components whose types react to scale (mode as the placement code passes it),
    // then scales the scene node when the scale differs from the node's.
    void SetScale(int32_t mode, float scale);

    // Time scale: the product of the four factors (slot 1 is set for all entities at once, slot
    // 3 through the entity links). GetTimeScale also folds it into the frame-step record: with
    // flag 0x40 it replaces the record's scale, otherwise it multiplies it.
    float GetTimeScale(DeltaTimer& record) const;
    float GetTimeScaleProduct() const;
    // Stores a factor (slot 0 to 3) and passes it on to the entities linked to this one.
    void SetTimeScale(uint32_t slot, float value);
    // All four factors become 1.0, here and in every entity reached through unmarked links; each
    // entity is reset once, so links that form a cycle end.
    void ResetTimeScale();

    float timeScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint64_t placedObjectHandle = 0;
    uint32_t layoutId = 0;
    uint32_t activationDeferral = 0;
    // The entity a dependent body belongs to (0: none), from the creation request.
    uint32_t ownerId = 0;
    float pendingRotation[3] = {0.0f, 0.0f, 0.0f};
    WorldPosition pendingPosition;

private:
    friend class EntityManager;

    EntityId m_id;
    uint32_t m_originId;
    SceneNode* m_node;
    SceneNode* m_attachNode;
    uint8_t m_worldIndex = 0;
    uint32_t m_linkId = 0;
    uint32_t m_flags = 0;
    ComponentMask m_components;
    CharacterComponent* m_character = nullptr;
    uint32_t m_stateBits = 0;
    // Counted among the live entities of its world (construction finished).
    bool m_counted = false;
};

#pragma once
// AttachedObjectComponent (component type 7): every collision object that belongs to an entity
// and moves with it: its volumes (hit, hurt, attack and sensor volumes), its persistent query
// bodies, and the one body proxy that stands for the whole entity in the collision world. All of
// them are made by the collision query manager's factory through the body interface the
// component opens at Initialize. The component attaches them to bones of the entity's skeleton or
// to its origin and places them every frame (AttachedObjectComponent_placement.cpp), switches
// their collision layers for the whole entity at once, builds the volumes of its body-shape
// resources and registers each with the component that uses its kind
// (AttachedObjectComponent_volumes.cpp). Components chain: a linked child's component is listed
// under its parent's, so searches and layer switches on the parent reach the child's objects.
//
// Made with the entity by its manager's pool. Makers, removers and attachment operations run on
// the thread of the gameplay code that calls them; the per-frame placement runs on job workers,
// one component per item, while nothing changes the component's lists.
#include <cstdint>
#include <vector>

#include "entity/core/CharacterBodyListener.h"
#include "entity/core/Component.h"
#include "platform/core/Matrix44.h"
#include "platform/core/Vector3.h"

class AttachedCollisionObject;
class BodyInterfaceHolder;
class BodyShapeData;
class CharacterAnimationBinding;
class CharacterProxy;
class CollisionBody;
class CollisionResultList;
class DeferredBody;
class LocatorComponent;
class Resource;
struct BodyShapeRecord;
struct CompoundShapeEntry;
struct DataRow;
struct ShapeChildProperties;
struct ShapeDesc;
struct WorldPosition;

// A volume's attachment: one bone, two blended bones, or a chain between two bones; the volume
// follows the entity origin while no bone resolves.
struct BlendedAttachment {
    AttachedCollisionObject* volume = nullptr;  // not a counted reference
    CharacterAnimationBinding* boneSource = nullptr;
    const char* boneNameA = nullptr;
    const char* boneNameB = nullptr;
    int32_t boneIndexA = -1;
    int32_t boneIndexB = -1;
    uint8_t blend = 0;
    float weight = 0.0f;  // share of bone B in a blend
    Vector3 offset;
    Vector3 rotation;  // Euler angles, radians
};

// A query body's attachment to one bone; the rotation's matrix is cached.
struct BoneAttachment {
    DeferredBody* object = nullptr;  // not a counted reference
    CharacterAnimationBinding* boneSource = nullptr;
    const char* boneName = nullptr;
    int32_t boneIndex = -1;
    Vector3 offset;
    Vector3 rotation;
    Vector3 cachedRotation;
    Matrix44 cachedMatrix = Matrix44::Identity();
};

class AttachedObjectComponent final : public TypedComponent<AttachedObjectComponent>, public CharacterBodyListener {
public:
    static constexpr uint32_t kMassSlots = 4;
    static constexpr uint32_t kMaxShapeResources = 6;
    static constexpr uint32_t kMaxNames = 4;
    static constexpr uint32_t kLayerCount = 19;
    static constexpr float kDefaultMass = 100.0f;
    // Component flag bits.
    static constexpr uint32_t kFlagProxyRebase = 0x1;       // the proxy is made with flag 0x100
    static constexpr uint32_t kFlagSkipFilteredKinds = 0x2;  // skip records of kinds 7, 33, 35, 36
    // The locator that re-orients a blended attachment's offset.
    static constexpr int32_t kBlendLocator = 1130;

    struct NamedEntry {
        const char* name;
        AttachedCollisionObject* object;
    };

    AttachedObjectComponent() = default;
    ~AttachedObjectComponent() override;
    AttachedObjectComponent(const AttachedObjectComponent&) = delete;
    AttachedObjectComponent& operator=(const AttachedObjectComponent&) = delete;

    // Lifecycle: opens the body interface, registers with the character body, caches the
    // locator component and bone source, picks the variant row and name filters.
    bool Initialize(const ComponentBuildContext& context) override;
    // Leaves the tracked list and the hierarchy, hands every object back for deferred removal,
    // releases everything and leaves the body's listeners.
    void Shutdown(Entity* entity) override;
    // State bits 0, 3, 9 and 10 switch layers 1, 11, 14 and 17.
    void OnEntityStateBit(const EntityStateChange& change) override;
    // Every object takes the scale (mode 2 is ignored).
    void OnScaleChanged(int32_t mode, float scale) override;
    // The body jumped: for reason 2 the objects are placed first; then every volume's previous
    // place becomes its current one, so the jump is not swept.
    void OnTeleported(CharacterBodyComponent&, uint32_t reason) override { OnBodyEvent(reason); }
    void OnBodyEvent(uint32_t reason);

    // ---- Makers (null when the factory gives nothing; lists hold the only reference) ----
    AttachedCollisionObject* CreateObject(const ShapeDesc& shape, const ShapeChildProperties& parameters, int32_t kind);
    // Placed at the entity transform combined with offset and rotation (the origin when both
    // are zero). With compound entries the volume's shape becomes a compound of one child per
    // entry, each with a copy of the parameters.
    AttachedCollisionObject* CreateObjectAt(const ShapeDesc& shape, const ShapeChildProperties& parameters,
                                            int32_t kind, const Vector3& offset, const Vector3& rotation,
                                            const CompoundShapeEntry* compound = nullptr, int32_t compoundCount = 0);
    // A link of `owner`'s chain: listed in the owner's link list, not in the volume list.
    AttachedCollisionObject* CreateChainLink(AttachedCollisionObject* owner, const ShapeDesc& sphere,
                                             const ShapeChildProperties& parameters, int32_t kind);
    DeferredBody* CreateQuery(const ShapeDesc& shape, const ShapeChildProperties& filter);
    DeferredBody* CreateQueuedQuery(const ShapeDesc& shape, const ShapeChildProperties& filter, int32_t kind);
    DeferredBody* CreateQueuedQueryAt(const ShapeDesc& shape, const ShapeChildProperties& filter, int32_t kind,
                                      const Vector3& offset, const Vector3& rotation);
    // Keeps up to 8 part pointers; `flag` sets the query flags 0x19 (else 9).
    DeferredBody* CreateQueuedMultiQuery(const ShapeDesc& shape, const ShapeChildProperties& filter,
                                         const void* const* parts, uint32_t count, const Vector3& offset,
                                         const Vector3& rotation, bool flag);
    DeferredBody* CreateWorldQuery(const ShapeDesc& shape, const ShapeChildProperties& filter, int32_t kind);
    // Null when the component has a proxy already.
    CharacterProxy* CreateProxy(const ShapeDesc& shape, const Vector3& centreOffset, float mass);
    void RefreshProxy(bool flag);
    // The class flag of the character's class row; false while no class row is reachable.
    bool ReadProxyClassFlag() const;
    // Whether the entity is the character the player controls.
    bool IsPlayerControlled() const;

    // The body proxy (null: none yet). Setting one takes a reference and drops the old one's.
    CharacterProxy* GetProxy() const { return m_proxy; }
    void SetProxy(CharacterProxy* proxy);
    // Mass overrides of slots 0 to 3 (a slot above 3 stops the program): the lowest set slot
    // gives the proxy's mass, else the character's weight, else 100.
    void SetProxyMassOverride(uint32_t slot, float mass);
    void ClearProxyMassOverride(uint32_t slot);
    void UpdateProxyMass();
    float GetMassOverride(uint32_t slot) const { return m_massOverrides[slot < kMassSlots ? slot : 0]; }
    uint32_t GetMassOverrideMask() const { return m_massOverrideMask; }

    // ---- Removal ----
    // Detaches the volume, then drops every listing of it.
    void RemoveObject(AttachedCollisionObject* volume);
    void RemoveQuery(DeferredBody* query);
    // Lists a volume made elsewhere (one reference); nothing for null or a listed volume.
    void AddVolume(AttachedCollisionObject* volume);
    bool HasVolume(const CollisionBody* volume) const;

    // ---- Attachments ----
    bool AttachObject(AttachedCollisionObject* volume, const Vector3& offset, const Vector3& rotation);
    bool AttachToBones(AttachedCollisionObject* volume, const char* entryName, const char* boneA, const char* boneB,
                       const Vector3& offset, const Vector3& rotation, bool blend, float weight);
    bool AttachToBoneSource(AttachedCollisionObject* volume, const char* entryName,
                            CharacterAnimationBinding* source, int32_t boneIndex, const Vector3& offset,
                            const Vector3& rotation);
    bool AttachQuery(DeferredBody* query, CharacterAnimationBinding* source, const char* boneName,
                     const Vector3& offset, const Vector3& rotation);
    bool AttachQueryToBoneIndex(DeferredBody* query, CharacterAnimationBinding* source, int32_t boneIndex,
                                const Vector3& offset, const Vector3& rotation);
    // Removes the volume's first blended attachment; false when it has none.
    bool CancelPendingAttach(AttachedCollisionObject* volume);
    bool FindAttachment(const AttachedCollisionObject* volume, BlendedAttachment* out) const;
    void ReserveAttachments(uint64_t count);
    void ReserveVolumes(uint64_t count);
    bool HasAttachments() const { return !m_blended.empty() || !m_boneAttachments.empty(); }

    // ---- Names and searches (this component, then its children depth first) ----
    bool AddNamedEntry(AttachedCollisionObject* volume, const char* name);
    // The count of matches (capped at max when max is not 0); objects written while fewer than
    // max have been.
    uint32_t FindEntriesByName(const char* name, AttachedCollisionObject** out, uint32_t max) const;
    uint32_t FindEntriesByNameForEntity(const char* name, uint32_t entityId, bool anyEntity,
                                        AttachedCollisionObject** out, uint32_t max) const;
    uint32_t CollectObjectsByKind(int32_t kind, AttachedCollisionObject** out, uint32_t max) const;
    uint32_t CollectObjectsByKinds(int32_t kindA, int32_t kindB, AttachedCollisionObject** out, uint32_t max) const;
    // The listed volume whose identity is `key` (the volume's address), here or in a child; null
    // when it has gone.
    AttachedCollisionObject* FindVolume(const void* key) const;

    // ---- Layers (a layer above 18 stops the program) ----
    void SetLayerEnabled(uint32_t layer, bool enabled);
    void ApplyDisabledLayers(CollisionBody* body) const;
    uint32_t GetDisabledLayers() const { return m_disabledLayers; }

    // ---- Casting ----
    // A ray (radius 0) or sphere cast from the entity's scene node: start and delta are in the
    // node's frame, hits come back in its parent's space; the entity's own objects (those made
    // through this component's body interface) are not hit. 0 without a scene node, a collision
    // query manager or a list, and while queries are suspended.
    int32_t CastFromEntity(float radius, const Vector3& start, const Vector3& delta, uint64_t layerMask,
                           CollisionResultList* list) const;

    // ---- Hierarchy ----
    // Lists a linked entity's component under this one (taking it from a previous parent);
    // false for null, this component or one of its ancestors.
    bool AddChild(AttachedObjectComponent* child);
    void RemoveChild(AttachedObjectComponent* child);
    AttachedObjectComponent* GetParent() const { return m_parent; }
    const std::vector<AttachedObjectComponent*>& GetChildren() const { return m_children; }

    // ---- Volumes from body-shape resources ----
    // Builds the volumes of every resource the variant row names that the resource cache holds.
    void BuildVolumes();
    bool BuildVolumesFromResource(Resource* resource);
    // The same from a data block (the resource's bytes).
    bool BuildVolumesFromData(const uint8_t* data, uint64_t size);
    void SetVariantRow(const DataRow* row) { m_variantRow = row; }
    const DataRow* GetVariantRow() const { return m_variantRow; }
    // Name filters of records of kinds 7, 33, 35 and 36 (at most 4 names each).
    void AddExcludedName(const char* name);
    void AddRequiredName(const char* name);
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

    // ---- Placement ----
    // Places every volume of the blended attachments.
    void Update();
    // Places every query body of the bone attachments; with `resubmit` a moved one is handed to
    // the collision query manager again.
    void UpdateObjectAttachments(bool resubmit);

    const std::vector<AttachedCollisionObject*>& GetVolumes() const { return m_volumes; }
    const std::vector<DeferredBody*>& GetQueries() const { return m_queries; }
    const std::vector<BlendedAttachment>& GetBlendedAttachments() const { return m_blended; }
    const std::vector<BoneAttachment>& GetBoneAttachments() const { return m_boneAttachments; }
    CharacterAnimationBinding* GetBoneSource() const { return m_boneSource; }
    void SetBoneSource(CharacterAnimationBinding* source) { m_boneSource = source; }
    void SetLocatorComponent(LocatorComponent* locators) { m_locators = locators; }
    BodyInterfaceHolder* GetBodyInterface() const { return m_group; }

private:
    // The entity's place, rotation matrix (zero translation) and uniform scale.
    void ReadEntityFrame(WorldPosition* position, Matrix44* rotation, float* scale) const;
    void CombinedTransform(const Vector3& offset, const Vector3& rotation, WorldPosition* outPosition,
                           Vector3* outRotation) const;
    void EntityTransform(WorldPosition* outPosition, Vector3* outRotation) const;
    AttachedCollisionObject* MakeVolume(const ShapeDesc& shape, const ShapeChildProperties& parameters, int32_t kind,
                                        const WorldPosition& position, const Vector3& rotation, bool listed);
    DeferredBody* MakeQuery(const ShapeDesc& shape, const ShapeChildProperties& filter, int32_t kind, bool queued,
                            const WorldPosition& position, const Vector3& rotation, const void* const* parts,
                            uint32_t count, bool multi, bool flag);
    void FinishObject(CollisionBody* body) const;
    void PrepareAppend();
    // Lists an attachment (and its named entry when the name is not empty).
    void AppendBlended(const BlendedAttachment& attachment, const char* entryName);
    void AppendBoneAttachment(const BoneAttachment& attachment);
    float CharacterWeight() const;
    uint32_t FindNamedInto(const char* name, bool contribute, AttachedCollisionObject** out, uint32_t max,
                           uint32_t written) const;
    uint32_t CollectInto(int32_t kindA, int32_t kindB, AttachedCollisionObject** out, uint32_t max,
                         uint32_t written) const;

    // Volume building.
    bool RecordPassesFilters(const BodyShapeRecord& record, int32_t kind) const;
    void CreateVolumeFromRecord(const BodyShapeData& data, const BodyShapeRecord& record, const ShapeDesc& shape,
                                const ShapeChildProperties& parameters, int32_t kind, bool layer0On);
    void RegisterVolumeByKind(const BodyShapeData& data, AttachedCollisionObject* volume,
                              const BodyShapeRecord& record, int32_t kind, const char* name);
    void AddFadeSphere(const BodyShapeRecord& record);

    // Placement.
    void PlaceBlended(BlendedAttachment& attachment, const WorldPosition& entity, const Matrix44& rotation,
                      float scale);
    void PlaceChain(BlendedAttachment& attachment, const WorldPosition& entity, const Matrix44& rotation);

    BodyInterfaceHolder* m_group = nullptr;
    CharacterProxy* m_proxy = nullptr;
    std::vector<DeferredBody*> m_queries;
    std::vector<AttachedCollisionObject*> m_volumes;
    std::vector<BlendedAttachment> m_blended;
    std::vector<BoneAttachment> m_boneAttachments;
    std::vector<NamedEntry> m_named;
    Resource* m_shapeResources[kMaxShapeResources] = {};
    uint64_t m_shapeResourceCount = 0;
    std::vector<AttachedObjectComponent*> m_children;
    AttachedObjectComponent* m_parent = nullptr;
    const DataRow* m_variantRow = nullptr;
    float m_massOverrides[kMassSlots] = {};
    uint32_t m_massOverrideMask = 0;
    uint32_t m_flags = 0;
    LocatorComponent* m_locators = nullptr;
    CharacterAnimationBinding* m_boneSource = nullptr;
    uint32_t m_disabledLayers = 0;
    const char* m_excluded[kMaxNames] = {};
    uint64_t m_excludedCount = 0;
    const char* m_required[kMaxNames] = {};
    uint64_t m_requiredCount = 0;
    bool m_bodyListening = false;
};

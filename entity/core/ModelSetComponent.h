#pragma once
// ModelSetComponent (type 56): the body of an entity as a model set describes it. The model-set
// build (entity/character) turns the loaded model-set resource into a tree of node objects, the
// NodeIdMap that finds them by id, the model set's skeleton and up to two variant groups; this
// class keeps what the build made and answers the node queries, the variants (each group shows
// one variant at a time, reached by playing a short timeline of the model set), the variant
// listeners, Suspend/Resume, the spawned objects and the active/idle marks that its manager's
// lists use. Made and destroyed by its manager's pool; main thread only, one caller at a time.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "entity/core/Component.h"
#include "entity/core/EntityId.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/ModelSetTimelinePlayer.h"
#include "entity/core/NodeIdMap.h"
#include "entity/core/TransformNodeListener.h"
#include "platform/core/Bounds.h"
#include "platform/scene/WorldPosition.h"

class ComponentList;
class DataRow;
class DeltaTimer;
struct OriginRows;
class ModelSetNode;
class Resource;
struct ModelSetSkeleton;

// Told of the variant switches of a model set (at most eight listen to one component).
class ModelSetVariantListener {
public:
    virtual void OnVariantChangeStarted(int32_t modelSetId, int32_t groupIndex, int32_t oldVariant, int32_t newVariant) = 0;
    virtual void OnVariantReached(int32_t modelSetId, int32_t groupIndex, int32_t variant) = 0;

protected:
    ~ModelSetVariantListener() = default;
};

// Listener of the simple variant-value view that scene controllers use (told (index, value)
// when a change started through StartVariantChange completes).
class ModelSetListener {
public:
    virtual void OnVariantChanged(int32_t index, int32_t value) = 0;

protected:
    ~ModelSetListener() = default;
};

// What a model-set build leaves behind: its node objects in their node memory, the node
// entries, node timelines and bindings. Made by the build (entity/character), owned by the
// component, destroyed by Shutdown or by the next build.
class ModelSetNodeTree {
public:
    virtual ~ModelSetNodeTree() = default;
    // The effect nodes recreate their effects after a variant change (restarting those that were
    // playing).
    virtual void RefreshEffectNodes() = 0;
    // Clears state bit 0x02 of every node object.
    virtual void ClearUpdateBits() = 0;
    // Polls the nodes that need it; true when a model node's skeleton binding reports busy.
    virtual bool PollNodes() = 0;
    virtual void SetModelNodesSuspended(bool suspended) = 0;
    // Every node with an attached timeline gets the identity transform.
    virtual void ResetTimelineNodes() = 0;
    // The model set's skeleton has a physics character.
    virtual bool HasAnimatedSkeleton() const = 0;
    // The scene node of the root node object, or null.
    virtual SceneNode* GetRootSceneNode() const { return nullptr; }
};

// An entity the model set spawned (a loose part, a dropped piece): where it was placed, and the
// sphere of the box it was given, around that place. Kept until the component shuts down, which
// destroys the entity.
struct SpawnedObjectRecord {
    EntityId entityId = 0;
    WorldPosition placement;
    const void* userPointer = nullptr;
    BoundingSphere sphere;
};

// The options of a model-set build (every one off by default).
struct ModelSetBuildOptions {
    bool createInactive = false;
    bool lightBuild = false;
    bool skipModelCollision = false;
    bool applyInitialVariants = false;
    bool forceActive = false;
    uint32_t activityMode = 0;
    bool noSkeletonBinding = false;
    bool alternateSize = false;
    uint8_t shapeOptions[5] = {};
    bool keepModel = false;
    bool suspendable = false;
    bool markBindings = false;
    uint32_t creationKey = 0;
    int32_t spawnIndex = -1;
};

class ModelSetComponent;
// The model-set build (installed by the subsystem that knows the node classes).
using ModelSetBuildFunction = bool (*)(ModelSetComponent& component, Resource* modelSet, const ModelSetBuildOptions& options);

class ModelSetComponent final : public TypedComponent<ModelSetComponent>,
                                public TransformNodeListener,
                                public FadeBoundsProvider {
public:
    // Data table 251: model-set files by id (column 2: the offset of the file's name).
    static constexpr uint32_t kFileTable = 251;
    static constexpr uint32_t kMaxListeners = 8;
    static constexpr uint32_t kMaxGroups = 2;
    static constexpr uint32_t kMaxTimelines = 17;
    static constexpr uint32_t kSpecialKind = 25;
    // Flag of the root model instance that follows the character's battle state.
    static constexpr uint32_t kRootFlagInBattle = 0x200;
    // Flags.
    static constexpr uint32_t kFlagKeepModel = 0x01;
    static constexpr uint32_t kFlagHasKind2001 = 0x02;
    static constexpr uint32_t kFlagHasKind1031 = 0x04;
    static constexpr uint32_t kFlagCapsulesMade = 0x08;
    static constexpr uint32_t kFlagSuspendable = 0x10;
    static constexpr uint32_t kFlagResumeDeferred = 0x20;
    static constexpr uint32_t kFlagIdle = 0x40;
    static constexpr uint32_t kFlagIdleSeen = 0x80;
    // Variant timeline state bits.
    static constexpr uint32_t kTimelinePlaying = 0x01;
    static constexpr uint32_t kTimelineSkipAdvance = 0x02;
    // Clock ticks per second of the frame timer.
    static constexpr double kTicksPerSecond = 300000.0;
    // Data tables of the variants.
    static constexpr uint32_t kModelSetTable = 135;
    static constexpr uint32_t kVariantTable = 379;
    static constexpr uint32_t kTransitionTable = 380;
    static constexpr uint32_t kActionTable = 442;

    struct VariantGroup {
        int32_t groupIndex = 0;
        int32_t current = 0;
        int32_t initial = 0;
        float speed = 1.0f;
        int32_t followUp = 0;  // 0 none, else timeline index + 1
        uint8_t settled = 0;
        uint8_t endedSent = 0;
        // The group's variant timeline: its state bits and the delta its next advance takes.
        uint32_t timelineState = 0;
        double nextDelta = 0.0;
        const uint8_t* timelineRecord = nullptr;
        ModelSetTimelinePlayer timeline;

        // Back to a fresh group (the timeline unbound).
        void Clear(int32_t index, int32_t initialVariant)
        {
            groupIndex = index;
            current = initial = initialVariant;
            speed = 1.0f;
            followUp = 0;
            settled = endedSent = 0;
            timelineState = 0;
            nextDelta = 0.0;
            timelineRecord = nullptr;
            timeline.GetTimeline().Reset();
        }
    };

    ModelSetComponent() = default;
    ~ModelSetComponent() override;
    ModelSetComponent(const ModelSetComponent&) = delete;
    ModelSetComponent& operator=(const ModelSetComponent&) = delete;

    // Joins the move listeners of the entity's fade component (when it has one).
    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;
    // The root node's scene node moves under `node`, keeping its local position.
    void OnTransformNodeChanged(SceneNode* node) override;

    // ---- bounds for the fade component ----
    // With spawned objects the fade component keeps the entity in one cell and merges their
    // sphere into it.
    bool KeepOneCell() const override { return HasSpawnedObjects(); }
    bool GetExtraSphere(BoundingSphere* out) const override { return GetSpawnedObjectsBounds(out); }

    // ---- spawned objects ----
    // Keeps the entity placed at `placement` with the sphere of `box` (around the placement).
    SpawnedObjectRecord* AddSpawnedObject(EntityId entityId, const WorldPosition& placement, const BoundingBox& box,
                                          const void* userPointer = nullptr);
    bool HasSpawnedObjects() const { return !m_spawned.empty(); }
    uint32_t GetSpawnedObjectCount() const { return uint32_t(m_spawned.size()); }
    // The merged sphere of every spawned object in this entity's frame (each record's place first
    // refreshed from its entity while that exists); false without records.
    bool GetSpawnedObjectsBounds(BoundingSphere* out) const;

    // ---- building ----
    static void SetBuildFunction(ModelSetBuildFunction build);
    // Builds the node tree of a loaded model-set resource (replacing an earlier build); false
    // without a build function or resource.
    bool Build(Resource* modelSet, const ModelSetBuildOptions& options);
    // Builds from data table 251's file of `fileId` with initial variants applied and bindings
    // marked; false for id 0, a missing row, or a file that is not loaded or being replaced.
    bool BuildFromFileId(uint32_t fileId, bool createInactive);
    // The model-set file name of data table 251's row `fileId`; null for id 0, a missing row or
    // an empty name.
    static const char* FindFileName(uint32_t fileId);
    // The model-set file of an entity's definition rows: their own table 251 row, or the table
    // 251 id in the third column of their table 38 row; null without one.
    static const char* FindFileNameOf(const OriginRows& rows);
    // The named file with one reference for the caller, when it is loaded and not being read
    // again; null otherwise.
    static Resource* FindBuildableFile(const char* name);

    // ---- node tree (filled by the build) ----
    // Replaces what an earlier build made (destroying it) with `tree`.
    void AdoptTree(std::unique_ptr<ModelSetNodeTree> tree);
    // Destroys the node tree, the groups and the node map (a new build follows).
    void ReleaseBuild();
    ModelSetNodeTree* GetTree() const { return m_tree.get(); }
    NodeIdMap& GetNodeMap() { return m_nodes; }
    // The node object of an id, or null.
    ModelSetNode* FindNode(int32_t id) const { return m_nodes.Find(id); }
    void AddNode(int32_t id, ModelSetNode* node) { m_nodes.Insert(id, node); }
    void ClearNodes() { m_nodes.Clear(); }
    // The timeline records of the set (at most 17).
    void SetTimelineRecords(const uint8_t* const* records, uint32_t count);
    const uint8_t* GetTimelineRecord(int32_t index) const
    {
        return index >= 0 && uint32_t(index) < m_timelineCount ? m_timelines[index] : nullptr;
    }

    // ---- active list ----
    // The manager's active list (set by the manager when it makes the component).
    void SetActiveList(ComponentList* list) { m_activeList = list; }
    // Clears the idle marks and lists the component when it is not listed.
    void MarkActive();

    // ---- variant groups ----
    // Appends a group showing `initial` (not settled); false when two exist already.
    bool AddVariantGroup(int32_t groupIndex, int32_t initial);
    uint32_t GetGroupCount() const { return m_groupCount; }
    VariantGroup* GetGroup(uint32_t i) { return i < m_groupCount ? &m_groups[i] : nullptr; }
    // The group whose index is `groupIndex`, or null.
    VariantGroup* FindGroup(int32_t groupIndex);
    // The group that data table 379's row of the variant names; null without a row or group.
    VariantGroup* FindGroupOfVariant(int32_t variantId);

    // The group index (column 3 of the data table 379 row) of a variant; 0 without a row.
    int32_t GetVariantGroupIndex(int32_t variantId) const;
    bool SetVariantFade(int32_t variantId, float speed);
    bool SetVariant(int32_t variantId);
    bool SetVariantForced(int32_t variantId);
    void ResetVariants();
    // Faded over 1.0; applied at once when no transition path leads there.
    bool SwitchVariant(int32_t variantId);
    bool FinishVariant(int32_t variantId);
    bool PlayVariantAction(int32_t actionId);
    bool SetGroupVariantNow(VariantGroup& group, int32_t variant, bool force);
    bool SetGroupVariantFaded(VariantGroup& group, int32_t target, float speed);
    void FinishGroupVariant(VariantGroup& group, int32_t variant);
    void NotifyVariantChangeStarted(int32_t groupIndex, int32_t oldVariant, int32_t newVariant, float seconds);
    void NotifyVariantReached(int32_t groupIndex, int32_t variant);
    // Starts timeline `index` on the group; false when the set has no such timeline.
    bool PlayGroupTimeline(VariantGroup& group, int32_t index);
    // Runs the group's playing timeline to its end at once.
    void FinishGroupTimeline(VariantGroup& group);
    // Stops the group's timeline (its clips ended).
    void StopGroupTimeline(VariantGroup& group);
    bool IsGroupPlaying(const VariantGroup& group) const { return (group.timelineState & kTimelinePlaying) != 0; }
    // The per-frame variant update with the entity's scaled frame timer.
    void UpdateVariants(const DeltaTimer& timer);
    // Polls the nodes and drops the idle mark when a model node's binding is busy.
    void PollNodes();
    // The next variant update advances by exactly this many seconds (once).
    void SetDeltaOverride(float seconds) { m_deltaOverride = seconds; }

    // ---- listeners ----
    // Ignored without a variant group or when eight listen already (false).
    bool AddVariantListener(ModelSetVariantListener* listener);
    void RemoveVariantListener(ModelSetVariantListener* listener);
    uint32_t GetVariantListenerCount() const { return m_variantListenerCount; }

    // ---- suspension ----
    // Nests; acts on the first level only. At 255 levels further calls are refused (false).
    bool Suspend(bool stopVariants);
    bool Resume();
    uint8_t GetSuspendDepth() const { return m_suspendDepth; }
    void SetModelNodesSuspended(bool suspended);

    // ---- the simple variant-value view (scene controllers) ----
    int32_t FindVariantIndex(int32_t value) const
    {
        for (size_t i = 0; i < variantValues.size(); ++i) {
            if (variantValues[i] == value) {
                return int32_t(i);
            }
        }
        return -1;
    }
    int32_t GetVariantValue(int32_t index) const
    {
        return index >= 0 && size_t(index) < variantValues.size() ? variantValues[size_t(index)] : 0;
    }
    int32_t GetCurrentValue() const { return GetVariantValue(currentIndex); }
    void StartVariantChange(int32_t index, float blend)
    {
        pendingIndex = index;
        lastBlend = blend;
        ++pendingChanges;
    }
    void ApplyVariant(int32_t index) { currentIndex = index; }
    // The view's value change (the model set's own groups switch through SwitchVariant).
    bool SwitchVariantValue(int32_t value)
    {
        const int32_t index = FindVariantIndex(value);
        if (index < 0) {
            return false;
        }
        ApplyVariant(index);
        return true;
    }
    void CompleteChange();
    bool AddListener(ModelSetListener* listener);
    void RemoveListener(ModelSetListener* listener);
    uint32_t GetListenerCount() const { return uint32_t(m_listeners.size()); }

    // Data table 379's row of (model set id, variant), or null.
    const DataRow* FindVariantRow(int32_t variantId) const;

    int32_t modelSetId = 0;
    uint32_t flags = 0;
    uint32_t kind = 0;
    // The flag word of the model set's root model instance.
    uint32_t rootModelFlags = 0;
    // The model set's own skeleton, when its file has one: made and destroyed by the model-set
    // build; advanced and applied by the manager's two skeleton steps.
    ModelSetSkeleton* skeleton = nullptr;
    // The held model-set resource (one reference), set by the build.
    Resource* resource = nullptr;
    std::vector<int32_t> variantValues;
    int32_t currentIndex = -1;
    int32_t pendingIndex = -1;
    uint32_t pendingChanges = 0;
    float lastBlend = 0.0f;

private:
    bool IsIdleForUpdate() const;
    // Every spawned entity loses its rigid bodies and is destroyed; the records go.
    void DestroySpawnedObjects();

    std::unique_ptr<ModelSetNodeTree> m_tree;
    NodeIdMap m_nodes;
    const uint8_t* m_timelines[kMaxTimelines] = {};
    uint32_t m_timelineCount = 0;
    VariantGroup m_groups[kMaxGroups];
    uint32_t m_groupCount = 0;
    ModelSetVariantListener* m_variantListeners[kMaxListeners] = {};
    uint32_t m_variantListenerCount = 0;
    float m_deltaOverride = -1.0f;
    uint8_t m_suspendDepth = 0;
    ComponentList* m_activeList = nullptr;
    std::vector<ModelSetListener*> m_listeners;
    FadeComponent* m_fade = nullptr;
    mutable std::vector<SpawnedObjectRecord> m_spawned;
};

#pragma once
// ModelSetResource: a loaded model-set file (kind "ssb"): the tree of typed nodes that makes up
// the body of a character or object, the timelines whose clips drive it, the skeleton binding
// record and keyed records. The file is read into one writable block and used in place.
//
// Load steps: read the file; validate it (every node, string, table, timeline and clip must lie
// within the file, each node be reached once and no deeper than 256 levels; otherwise the load
// fails with kResultModelSetBadFile); request every file the set names (blocking when the set's
// own load mode is 1 or 3) and store the resources in the nodes' run-time slots; wait until
// they have all finished. Once loaded (OnStateChanged, main thread) it derives the build flags,
// the node-object totals, the required and creation component masks, the model-space transform
// of every model node, the instancing groups and the keyed-record index. Unload releases all of
// it. After the load the block and the derived data are read-only and may be read by any thread.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "data/resource/Resource.h"
#include "entity/core/ComponentMask.h"

class AllocatorRef;
struct Matrix44;

// A model-set file that does not hold what it lists.
constexpr Result kResultModelSetBadFile = ResultCode(0x96080030);
// The derived data could not be allocated.
constexpr Result kResultModelSetNoMemory = ResultCode(0x96020000);

class ModelSetResource final : public Resource {
public:
    // Build flags.
    static constexpr uint32_t kBuildStatic = 0x01;       // nothing in the set moves by itself
    static constexpr uint32_t kBuildAnimated = 0x02;
    static constexpr uint32_t kBuildUpdate = 0x04;
    static constexpr uint32_t kBuildLateUpdate = 0x08;
    static constexpr uint32_t kBuildPlain = 0x10;        // no render-scene object of its own needed
    static constexpr uint32_t kBuildLocator1011 = 0x20;  // a locator node of value 1011 exists
    // Load states of the steps.
    static constexpr int32_t kLoadParsing = 4;
    static constexpr int32_t kLoadWaiting = 5;
    // Component types (registration order of the entity core) that a set may require.
    static constexpr ComponentTypeIndex kTypeFade = 2;
    static constexpr ComponentTypeIndex kTypeModel = 3;
    static constexpr ComponentTypeIndex kTypeEffect = 6;
    static constexpr ComponentTypeIndex kTypeAttachedObject = 7;
    static constexpr ComponentTypeIndex kTypeRigidBody = 8;
    static constexpr ComponentTypeIndex kTypeAttachedRenderModel = 15;
    static constexpr ComponentTypeIndex kTypeEntityLink = 23;
    static constexpr ComponentTypeIndex kTypeAccessPrompt = 25;
    static constexpr ComponentTypeIndex kTypeAccessPoint = 26;
    static constexpr ComponentTypeIndex kTypeLocator = 41;
    static constexpr ComponentTypeIndex kTypeModelSet = 56;

    struct InstancingGroup {
        Resource* model = nullptr;
        std::vector<const uint8_t*> nodes;
    };

    // `allocator` serves the transform block (null: the program's default heap).
    explicit ModelSetResource(AllocatorRef* allocator = nullptr);
    ~ModelSetResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    int32_t Update() override;
    Result OnDataLoaded() override;
    Result OnStateChanged(int32_t resultState) override;
    void Unload() override;
    Resource* const* GetDependents(uint32_t* count) override;
    uint64_t GetMemorySize() override;

    // 0 when the file holds everything it lists, else kResultModelSetBadFile.
    static Result Validate(const uint8_t* data, uint64_t size);

    // Readers (valid once loaded).
    uint32_t GetRootCount() const;
    const uint8_t* GetRoot(uint32_t index) const;
    uint32_t GetBuildFlags() const { return m_buildFlags; }
    uint32_t GetNodeCount() const { return m_nodeCount; }
    uint32_t GetModelNodeCount() const { return m_modelCount; }
    uint32_t GetEffectNodeCount() const { return m_effectCount; }
    uint32_t GetAttachedRenderModelCount() const { return m_renderModelCount; }
    uint32_t GetKind1031Count() const { return m_kind1031Count; }
    // Bytes of all node objects of one build, for the component's two build options.
    uint64_t GetNodeObjectTotal(bool firstOption, bool secondOption) const
    {
        return m_nodeObjectTotals[(firstOption ? 1 : 0) + (secondOption ? 2 : 0)];
    }
    const ComponentMask& GetRequiredMask() const { return m_requiredMask; }
    const ComponentMask& GetCreationMask() const { return m_creationMask; }
    uint32_t GetTimelineCount() const;
    const uint8_t* GetTimeline(uint32_t index) const;
    const uint8_t* GetOptionsRecord() const;
    // The skeleton binding record, or null.
    const uint8_t* GetSkeletonBindingRecord() const;
    Resource* GetSkeletonBindingFile() const { return m_skeletonFile; }
    // The 28-byte keyed record of `key`, or null.
    const uint8_t* FindKeyedRecord(int32_t key) const;
    const std::vector<InstancingGroup>& GetInstancingGroups() const { return m_groups; }
    const std::vector<Resource*>& GetDependencies() const { return m_dependencies; }
    // The model-space transforms (seven floats each) in model-node order.
    const float* GetTransforms() const { return m_transforms; }
    uint32_t GetTransformCount() const { return m_transformCount; }
    // The distinct attach-name count stored for a kind-1001 or kind-1007 node.
    static uint32_t GetAttachNameCount(const uint8_t* node);

private:
    Result Parse();
    void ParseNode(uint8_t* node, bool wait);
    Resource* Request(const char* path, bool wait);
    uint32_t CountAttachNames(const uint8_t* node) const;
    bool DependenciesReady() const;
    Result DeriveData();
    void DeriveFlagsFromTimelines();
    void AddNodeObjects(const uint8_t* node);
    void AddRequiredTypes(const uint8_t* node);
    void PlaceNodes(const uint8_t* node, const Matrix44& parent, uint32_t* nextTransform);
    void ReleaseDerived();

    AllocatorRef* m_allocator = nullptr;
    bool m_parsed = false;
    uint32_t m_buildFlags = 0;
    uint32_t m_nodeCount = 0;
    uint32_t m_modelCount = 0;
    uint32_t m_effectCount = 0;
    uint32_t m_renderModelCount = 0;
    uint32_t m_kind1031Count = 0;
    uint64_t m_nodeObjectTotals[4] = {};
    std::unordered_map<int32_t, const uint8_t*>* m_keyedIndex = nullptr;
    ComponentMask m_requiredMask;
    ComponentMask m_creationMask;
    std::vector<Resource*> m_dependencies;
    Resource* m_skeletonFile = nullptr;
    std::vector<InstancingGroup> m_groups;
    float* m_transforms = nullptr;
    uint32_t m_transformCount = 0;
};

// The factory of the "ssb" kind: a new ModelSetResource on the shared allocator, or null.
Resource* CreateSsbResource(void* bound, void* userData);

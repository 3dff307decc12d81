#include "entity/character/ModelSetBuilder.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/model/BoneAttachTable.h"
#include "entity/model/ModelSetBodyNode.h"
#include "entity/model/ModelSetCollisionGroupNode.h"
#include "entity/model/ModelSetEffectNode.h"
#include "entity/model/ModelSetLocatorNode.h"
#include "entity/model/ModelSetModelNode.h"
#include "entity/model/ModelSetModelPartNode.h"
#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetObstacleNode.h"
#include "entity/model/ModelSetPointNode.h"
#include "entity/model/ModelSetRecords.h"
#include "entity/model/ModelSetRenderModelNode.h"
#include "entity/model/ModelSetRenderObjectNode.h"
#include "entity/model/ModelSetResource.h"
#include "entity/model/ModelSetRootNode.h"
#include "entity/model/ModelSetShapeNode.h"
#include "entity/requests/ModelSetBuildList.h"
#include "platform/scene/SceneNode.h"

namespace model_set_build {

namespace {

using namespace model_set;

constexpr InteractionRow kInteractions[] = {
    {108, 34, 0, 15, 0},  {111, 33, 0, 5, 4},     {118, 36, 64, 5, 0}, {127, 33, 0, 7, 0},
    {132, 33, 0, 5, 0},   {136, 44, 0, 24, 0},    {142, 43, 0, 26, 0}, {155, 33, 0, 41, 0},
    {164, 33, 0, 5, 49},  {165, 53, 0, 5, 7},     {177, 33, 0, 5, 57}, {181, 47, 1024, 5, 0},
    {197, 33, 0, 5, 0},   {203, 70, 2048, 46, 0}, {209, 33, 0, 5, 18}, {210, 33, 0, 5, 19},
};

// Column 5 of the model-set row: the offset of its initial variant ids (column 6 their count).
constexpr uint32_t kVariantListColumn = 5;

// One node entry: the node object (null for a node that made nothing) and its entry index.
struct NodeEntry {
    ModelSetNode* node = nullptr;
    uint32_t index = 0xffffffffu;
};

// The node tree of one build: node objects carved from one block, destroyed in place in reverse
// build order before the block is freed.
class BuiltTree final : public ModelSetNodeTree {
public:
    ~BuiltTree() override
    {
        for (size_t i = entries.size(); i-- > 0;) {
            if (entries[i].node != nullptr) {
                entries[i].node->~ModelSetNode();
            }
        }
    }

    void RefreshEffectNodes() override
    {
        for (ModelSetEffectNode* effect : effects) {
            effect->RestartEffect(false, 0, 0);
        }
    }
    void ClearUpdateBits() override
    {
        for (const NodeEntry& entry : entries) {
            if (entry.node != nullptr) {
                entry.node->ClearFlags(ModelSetNode::kFlagMatrixCached);
            }
        }
    }
    bool PollNodes() override
    {
        bool busy = false;
        for (const NodeEntry& entry : entries) {
            if (entry.node != nullptr && (entry.node->GetFlags() & ModelSetNode::kFlagRefreshPending) != 0) {
                entry.node->Update();
            }
        }
        return busy;
    }
    void SetModelNodesSuspended(bool suspended) override { modelNodesSuspended = suspended; }
    void ResetTimelineNodes() override
    {
        for (const NodeEntry& entry : entries) {
            if (entry.node != nullptr && (entry.node->GetFlags() & ModelSetNode::kFlagHasMotion) != 0) {
                if (SceneNode* scene = entry.node->GetSceneNode()) {
                    const float zero[3] = {0, 0, 0};
                    scene->SetLocalTransform(zero, zero, 1.0f);
                }
            }
        }
    }
    bool HasAnimatedSkeleton() const override { return false; }
    SceneNode* GetRootSceneNode() const override
    {
        return !entries.empty() && entries[0].node != nullptr ? entries[0].node->GetSceneNode() : nullptr;
    }

    // Carves `size` bytes (rounded to 8) at the cursor; null when they do not fit.
    void* Carve(uint64_t size)
    {
        size = (size + 7) / 8 * 8;
        if (cursor > memorySize || size > memorySize - cursor) {
            return nullptr;
        }
        void* at = memory.get() + cursor;
        cursor += size;
        return at;
    }

    std::unique_ptr<uint8_t[]> memory;
    uint64_t memorySize = 0;
    uint64_t cursor = 0;
    std::vector<NodeEntry> entries;
    std::vector<ModelSetEffectNode*> effects;
    uint32_t entryCount = 0;
    uint32_t entryLimit = 0;
    bool modelNodesSuspended = false;
};

struct BuildState {
    ModelSetComponent& component;
    Entity* entity;
    const ModelSetBuildOptions& options;
    BuiltTree& tree;
    bool stopped = false;
};

template <class T, class... Args>
T* Make(BuildState& state, uint64_t size, Args&&... args)
{
    static_assert(alignof(T) <= 8);
    if (size < sizeof(T)) {
        size = sizeof(T);
    }
    void* at = state.tree.Carve(size);
    if (at == nullptr) {
        // The node memory the resource sized is spent: nothing more is built.
        state.stopped = true;
        return nullptr;
    }
    return ::new (at) T(std::forward<Args>(args)...);
}

// Kinds whose objects need collision or attachment shapes: made only outside a light build.
bool NeedsFullBuild(int32_t kind)
{
    return kind == kKind1006 || kind == kKind2002 || kind == kKind5004 || kind == kKind5005 || kind == kKind2004 ||
           kind == kKind2007;
}

ModelSetNode* MakeNodeObject(BuildState& state, const uint8_t* record, ModelSetNode* parent)
{
    const int32_t kind = Kind(record);
    const uint32_t id = state.entity != nullptr ? state.entity->GetId() : 0;
    const uint64_t size = NodeObjectSize(kind);
    if (state.options.lightBuild && NeedsFullBuild(kind)) {
        return nullptr;
    }
    switch (kind) {
    case kKindModel:
    case kKindSkeletonNode: {
        const uint32_t names = ModelSetResource::GetAttachNameCount(record);
        auto* attach = static_cast<BoneAttachTable::Entry*>(state.tree.Carve(uint64_t{names} * kAttachEntrySize));
        if (attach == nullptr && names != 0) {
            state.stopped = true;
            return nullptr;
        }
        return Make<ModelSetModelNode>(state, size, record, id, attach, names);
    }
    case kKindModelPart:
        return Make<ModelSetModelPartNode>(state, size, record, id, nullptr, nullptr, nullptr);
    case kKind1006:
    case kKind2002:
    case kKind5004:
    case kKind5005:
        if (state.options.skipModelCollision) {
            return nullptr;
        }
        return Make<ModelSetBodyNode>(state, size, record, id, nullptr);
    case kKindSound:
    case kKind2019:
    case kKind2027:
    case kKindMotion:
        return Make<ModelSetNode>(state, size, record, id);
    case kKindEffect: {
        auto* effect = Make<ModelSetEffectNode>(state, size, record, id);
        if (effect != nullptr) {
            state.tree.effects.push_back(effect);
        }
        return effect;
    }
    case kKind1026:
        return Make<ModelSetRenderObjectNode>(state, size, record, id, nullptr);
    case kKind1031:
        return Make<ModelSetCollisionGroupNode>(state, size, record, id, nullptr);
    case kKind1033:
    case kKindAttachedRenderModel:
        return Make<ModelSetRenderModelNode>(state, size, record, id, nullptr, nullptr);
    case kKindPoint:
        return Make<ModelSetPointNode>(state, size, record, id);
    case kKind2004: {
        if (FindInteraction(I32(Block(record, 96) + 4)) == nullptr) {
            return nullptr;
        }
        ModelSetShapeNode::Owner owner;
        if (state.entity != nullptr && state.entity->GetSceneNode() != nullptr) {
            std::memcpy(owner.rotation, state.entity->GetSceneNode()->GetRotation(), sizeof(owner.rotation));
        }
        return Make<ModelSetShapeNode>(state, size, record, id, owner);
    }
    case kKind2007:
        return Make<ModelSetObstacleNode>(state, size, record, id, nullptr);
    case kKindLocator:
        return Make<ModelSetLocatorNode>(state, size, record, id, int32_t(state.tree.entryCount - 1), 0);
    default:
        (void)parent;
        return nullptr;
    }
}

void BuildNode(BuildState& state, const uint8_t* record, ModelSetNode* parent)
{
    BuiltTree& tree = state.tree;
    // The resource's validation lets every node be reached once; a tree that still held more
    // nodes than it counted must not write entries or node memory past their end.
    if (state.stopped || tree.entryCount >= tree.entryLimit) {
        state.stopped = true;
        return;
    }
    const uint32_t n = tree.entryCount++;
    tree.entries[n].index = n;
    ModelSetNode* node = MakeNodeObject(state, record, parent);
    if (node != nullptr) {
        float transform[7];
        Translation(record, transform);
        Rotation(record, transform + 3);
        transform[6] = Scale(record);
        if (SceneNode* scene = node->GetSceneNode()) {
            scene->SetLocalTransform(transform, transform + 3, transform[6]);
        }
        node->SetParent(parent, ParentAttachName(record));
        if (state.options.lightBuild) {
            node->SetFlags(ModelSetNode::kFlagCollisionOff);
        } else {
            node->ClearFlags(ModelSetNode::kFlagCollisionOff);
        }
        tree.entries[n].node = node;
        state.component.AddNode(Id(record), node);
        if (Kind(record) == kKindEffect) {
            static_cast<ModelSetEffectNode*>(node)->StartEffect(nullptr);
        }
    }
    for (int32_t i = 0; i < ChildCount(record) && !state.stopped; ++i) {
        BuildNode(state, Child(record, i), node);
    }
}

// The variant groups of data table 135's row: at most two (a longer list is cut, the component
// has room for two), each position whose id has a data table 379 row.
void MakeVariantGroups(ModelSetComponent& component)
{
    const DataTable* sets = FindUsableTable(ModelSetComponent::kModelSetTable);
    const DataRow* row = sets != nullptr ? sets->FindRow(uint32_t(component.modelSetId)) : nullptr;
    if (row == nullptr || row->IsEmpty()) {
        return;
    }
    const DataRowList ids = row->GetList(kVariantListColumn * 4, 4, *sets);
    const uint32_t count = ids.count < ModelSetComponent::kMaxGroups ? ids.count : ModelSetComponent::kMaxGroups;
    for (uint32_t p = 0; p < count; ++p) {
        const int32_t variant = static_cast<int32_t>(ids.WordAt(p));
        if (component.FindVariantRow(variant) != nullptr) {
            component.AddVariantGroup(int32_t(p), variant);
        }
    }
}

}  // namespace

const InteractionRow* FindInteraction(int32_t id)
{
    for (const InteractionRow& row : kInteractions) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

bool Build(ModelSetComponent& component, Resource* resource, const ModelSetBuildOptions& options)
{
    if (!IsKindOf(&ModelSetResource::s_runtimeType, resource) || resource->GetData() == nullptr ||
        resource->GetResultState() != Resource::kResultLoaded) {
        return false;
    }
    auto* set = static_cast<ModelSetResource*>(resource);
    resource->AddRef();
    component.ReleaseBuild();
    component.resource = resource;
    const uint8_t* data = resource->GetData();
    component.modelSetId = I32(data + I32(data + 8));
    component.flags &= ~(ModelSetComponent::kFlagKeepModel | ModelSetComponent::kFlagHasKind2001 |
                         ModelSetComponent::kFlagHasKind1031 | ModelSetComponent::kFlagSuspendable);
    if (options.keepModel) {
        component.flags |= ModelSetComponent::kFlagKeepModel;
    }
    if (set->GetAttachedRenderModelCount() != 0) {
        component.flags |= ModelSetComponent::kFlagHasKind2001;
    }
    if (set->GetKind1031Count() != 0) {
        component.flags |= ModelSetComponent::kFlagHasKind1031;
    }
    if (options.suspendable) {
        component.flags |= ModelSetComponent::kFlagSuspendable;
    }

    // A prepared build of this creation leaves the list now, used or not.
    if (g_modelSetBuildList != nullptr && options.creationKey != 0) {
        (void)g_modelSetBuildList->Take(options.creationKey);
    }

    auto tree = std::make_unique<BuiltTree>();
    tree->memorySize = set->GetNodeObjectTotal(options.lightBuild, options.alternateSize);
    tree->memory.reset(new (std::nothrow) uint8_t[tree->memorySize]);
    if (tree->memory == nullptr) {
        return true;
    }
    tree->entryLimit = set->GetNodeCount() + 1;
    tree->entries.resize(tree->entryLimit);
    tree->effects.reserve(set->GetEffectNodeCount());
    component.GetNodeMap().Reserve(tree->entryLimit);

    std::vector<const uint8_t*> timelines;
    for (uint32_t t = 0; t < set->GetTimelineCount() && t < ModelSetComponent::kMaxTimelines; ++t) {
        timelines.push_back(set->GetTimeline(t));
    }
    component.SetTimelineRecords(timelines.data(), uint32_t(timelines.size()));
    MakeVariantGroups(component);

    Entity* entity = component.GetEntity();
    BuildState state{component, entity, options, *tree};
    auto* root = Make<ModelSetRootNode>(state, kRootObjectSize, entity);
    if (root != nullptr) {
        if (entity != nullptr && entity->GetSceneNode() != nullptr && root->GetSceneNode() != nullptr) {
            AttachSceneNode(entity->GetSceneNode(), root->GetSceneNode());
        }
        tree->entries[0] = {root, 0};
        tree->entryCount = 1;
        component.AddNode(0, root);
        for (uint32_t r = 0; r < set->GetRootCount() && !state.stopped; ++r) {
            BuildNode(state, set->GetRoot(r), root);
        }
    }
    component.AdoptTree(std::move(tree));

    if (options.applyInitialVariants) {
        for (uint32_t g = 0; g < component.GetGroupCount(); ++g) {
            ModelSetComponent::VariantGroup& group = *component.GetGroup(g);
            component.SetGroupVariantNow(group, group.initial, true);
            if (component.IsGroupPlaying(group)) {
                component.FinishGroupVariant(group, group.current);
            }
        }
    }
    return true;
}

}  // namespace model_set_build

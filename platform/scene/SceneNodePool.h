#pragma once
// SceneNodePool: the singleton that owns every SceneNode in one fixed array, hands nodes out and
// takes them back, and once per frame recomputes the world matrices of dirty nodes and their
// subtrees, depth level by depth level from the roots down.
//
// Dirty state is two-level: one bit per node and one group bit per 64 nodes, both set with
// atomic OR so that MarkDirty may be called from any thread. UpdateDirtyNodes runs on one thread
// and must not overlap with MarkDirty, link changes or local writes. Nodes are blocks of the
// pool's BlockAllocator over the node array; it takes its own lock.
#include <cstdint>

#include "platform/core/RuntimeType.h"
#include "platform/memory/BlockAllocator.h"
#include "platform/scene/BitSet.h"

class MallocAllocator;
class SceneNode;

struct SceneNodePoolParameters {
    uint32_t capacity = kDefaultCapacity;
    static constexpr uint32_t kDefaultCapacity = 0x20000;
};

class SceneNodePool : public TypedObject {
public:
    // Creates, stores and initialises the pool; false (and no pool) when one exists or
    // initialisation fails.
    static bool Create(const SceneNodePoolParameters& parameters);
    // Releases the array and the sets and clears the global; nodes still alive are not returned.
    static void Destroy();
    static SceneNodePool* Get();

    TORVALE_DECLARE_RUNTIME_TYPE();

    // False on a capacity of 0 or when memory is lacking.
    bool Initialize(const SceneNodePoolParameters& parameters);

    // A new node: identity cache, no links, not dirty; mode 1 makes it translation-only.
    // Null when the pool is full.
    SceneNode* CreateNode(uint32_t mode);

    void MarkDirty(const SceneNode* node);
    bool IsDirty(const SceneNode* node) const { return m_dirty.Test(IndexOf(node)); }
    bool WasUpdated(const SceneNode* node) const { return m_updated.Test(IndexOf(node)); }
    // Once per frame: refreshes every dirty node's subtree; records them in the updated set.
    void UpdateDirtyNodes();

    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetNodesInUse() const { return m_blocks.GetBlocksInUse(); }
    uint32_t IndexOf(const SceneNode* node) const;
    bool Contains(const SceneNode* node) const;
    const BitSet& GetDirtySet() const { return m_dirty; }
    const BitSet& GetDirtyGroupSet() const { return m_dirtyGroups; }
    const BitSet& GetUpdatedSet() const { return m_updated; }

    // Returns the block of a destroyed node.
    void FreeNode(SceneNode* node);

    SceneNodePool(const SceneNodePool&) = delete;
    SceneNodePool& operator=(const SceneNodePool&) = delete;

private:
    SceneNodePool() = default;
    ~SceneNodePool() override;

    void UpdateSubtree(SceneNode* node);

    uint32_t m_capacity = 0;
    SceneNode* m_nodes = nullptr;
    // One block per node entry. Its bookkeeping comes from the memory manager's small shared
    // heap, or from the pool's own malloc-backed allocator when no memory manager runs.
    BlockAllocator m_blocks;
    MallocAllocator* m_fallbackBacking = nullptr;
    bool m_blocksReady = false;
    BitSet m_dirty;
    BitSet m_dirtyGroups;
    BitSet m_updated;
};

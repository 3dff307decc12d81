#include "platform/scene/SceneNodePool.h"

#include <atomic>
#include <bit>
#include <new>

#include "platform/jobs/JobMemory.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "platform/scene/SceneNode.h"

TORVALE_DEFINE_RUNTIME_TYPE(SceneNodePool, TypedObject);

namespace {

std::atomic<SceneNodePool*> g_pool{nullptr};

// The pool and its node array live on the device channel: the calling thread's heap of it when
// the memory manager runs.
HeapAllocator* DeviceHeap() { return GetMemoryManager() != nullptr ? MemoryManager::GetThreadDeviceAllocator() : nullptr; }

// Levels deeper than this are only refreshed through a dirty ancestor.
constexpr uint32_t kLevels = 64;

}  // namespace

bool SceneNodePool::Create(const SceneNodePoolParameters& parameters) {
    if (g_pool.load(std::memory_order_acquire) != nullptr) {
        return false;
    }
    void* memory = AllocateWithFallback(DeviceHeap(), sizeof(SceneNodePool), 64);
    if (memory == nullptr) {
        return false;
    }
    SceneNodePool* pool = ::new (memory) SceneNodePool();
    g_pool.store(pool, std::memory_order_release);
    if (!pool->Initialize(parameters)) {
        Destroy();
        return false;
    }
    return true;
}

void SceneNodePool::Destroy() {
    SceneNodePool* pool = g_pool.load(std::memory_order_acquire);
    if (pool == nullptr) {
        return;
    }
    pool->~SceneNodePool();
    FreeWithFallback(pool, sizeof(SceneNodePool), 64);
}

SceneNodePool* SceneNodePool::Get() { return g_pool.load(std::memory_order_acquire); }

SceneNodePool::~SceneNodePool() {
    if (m_blocksReady) {
        m_blocks.Terminate();
    }
    if (m_fallbackBacking != nullptr) {
        m_fallbackBacking->Release();  // the creator's reference: destroys it
    }
    FreeWithFallback(m_nodes, sizeof(SceneNode) * static_cast<size_t>(m_capacity), 16);
    m_nodes = nullptr;
    g_pool.store(nullptr, std::memory_order_release);
}

bool SceneNodePool::Initialize(const SceneNodePoolParameters& parameters) {
    m_capacity = parameters.capacity;
    if (m_capacity == 0) {
        return false;
    }
    m_nodes = static_cast<SceneNode*>(AllocateWithFallback(DeviceHeap(), sizeof(SceneNode) * static_cast<size_t>(m_capacity), 16));
    if (m_nodes == nullptr) {
        return false;
    }
    MemoryManager* memory = GetMemoryManager();
    Allocator* backing = memory != nullptr ? memory->GetSmallSharedAllocator() : nullptr;
    if (backing == nullptr) {
        m_fallbackBacking = new (std::nothrow) MallocAllocator();
        if (m_fallbackBacking == nullptr || m_fallbackBacking->Initialize(nullptr, kLockOwned, nullptr, nullptr) < 0) {
            return false;
        }
        backing = m_fallbackBacking;
    }
    if (m_blocks.Initialize(nullptr, kLockOwned, nullptr, backing) < 0) {
        return false;
    }
    m_blocksReady = true;
    if (m_blocks.Configure(uint64_t(sizeof(SceneNode)) * m_capacity, sizeof(SceneNode), m_nodes, 0) < 0) {
        return false;
    }
    HeapAllocator* heap = DeviceHeap();
    return m_dirty.Resize(m_capacity, heap) && m_dirtyGroups.Resize((m_capacity + 63) / 64, heap) &&
           m_updated.Resize(m_capacity, heap);
}

uint32_t SceneNodePool::IndexOf(const SceneNode* node) const { return static_cast<uint32_t>(node - m_nodes); }

bool SceneNodePool::Contains(const SceneNode* node) const {
    return m_nodes != nullptr && node >= m_nodes && node < m_nodes + m_capacity;
}

SceneNode* SceneNodePool::CreateNode(uint32_t mode) {
    void* block = m_blocks.Allocate(sizeof(SceneNode), alignof(SceneNode), nullptr);
    if (block == nullptr) {
        return nullptr;
    }
    SceneNode* node = ::new (block) SceneNode();
    if (mode == 1) {
        node->SetTranslationOnly(true);
    }
    return node;
}

void SceneNodePool::FreeNode(SceneNode* node) {
    if (Contains(node)) {
        m_blocks.Free(node, sizeof(SceneNode));
    }
}

void SceneNodePool::MarkDirty(const SceneNode* node) {
    const uint32_t index = IndexOf(node);
    m_dirty.SetAtomic(index);
    m_dirtyGroups.SetAtomic(index / 64);
}

void SceneNodePool::UpdateDirtyNodes() {
    m_updated.ClearAll();
    uint64_t* groups = m_dirtyGroups.Words();
    uint64_t* dirty = m_dirty.Words();
    const uint32_t groupWords = m_dirtyGroups.WordCount();
    const uint32_t groupBits = m_dirtyGroups.BitCount();
    const uint64_t lastWordMask = (groupBits % 64) == 0 ? ~0ull : (1ull << (groupBits % 64)) - 1;

    for (uint32_t level = 0; level < kLevels; ++level) {
        for (uint32_t w = 0; w < groupWords; ++w) {
            uint64_t groupWord = groups[w];
            while (groupWord != 0) {
                const uint32_t bit = static_cast<uint32_t>(std::countr_zero(groupWord));
                groupWord &= groupWord - 1;
                const uint32_t group = w * 64 + bit;
                uint64_t nodeWord = dirty[group];
                while (nodeWord != 0) {
                    const uint32_t nodeBit = static_cast<uint32_t>(std::countr_zero(nodeWord));
                    nodeWord &= nodeWord - 1;
                    SceneNode* node = &m_nodes[group * 64 + nodeBit];
                    // A subtree update of an earlier node may have cleared this one already.
                    if ((dirty[group] >> nodeBit & 1) != 0 && node->GetDepth() == level) {
                        UpdateSubtree(node);
                    }
                }
                if (dirty[group] == 0) {
                    groups[w] &= ~(1ull << bit);
                }
            }
        }
        bool anyLeft = false;
        for (uint32_t w = 0; w < groupWords && !anyLeft; ++w) {
            const uint64_t valid = (w + 1 == groupWords) ? lastWordMask : ~0ull;
            anyLeft = (groups[w] & valid) != 0;
        }
        if (!anyLeft) {
            return;
        }
    }
}

void SceneNodePool::UpdateSubtree(SceneNode* node) {
    node->UpdateWorldMatrix();
    const uint32_t index = IndexOf(node);
    m_updated.Set(index);
    if (SceneNode* first = node->GetFirstChild()) {
        SceneNode* child = first;
        do {
            UpdateSubtree(child);
            child = child->GetPreviousSibling();
        } while (child != first);
    }
    m_dirty.Clear(index);
}

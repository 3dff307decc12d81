#pragma once
// RecyclingList: a doubly linked list of values whose nodes are recycled. Removed nodes go to a
// spare chain and are handed out again before any new memory is taken; new nodes come in blocks
// of a fixed number of nodes (1 for the small lists of a job, 256 for the worker queues). Every
// block is freed by the destructor. Not thread-safe: the owner guards it.
#include <cstdint>

#include "platform/jobs/JobMemory.h"

template <class T>
class RecyclingList {
public:
    struct Node {
        Node* previous;
        Node* next;
        T value;
    };

    explicit RecyclingList(uint32_t nodesPerBlock = 1) : m_nodesPerBlock(nodesPerBlock == 0 ? 1 : nodesPerBlock) {}
    RecyclingList(const RecyclingList&) = delete;
    RecyclingList& operator=(const RecyclingList&) = delete;
    ~RecyclingList() { FreeAll(); }

    bool IsEmpty() const { return m_first == nullptr; }
    uint32_t Count() const { return m_count; }
    // Nodes waiting for reuse, and node blocks taken so far (each is freed once, by the destructor).
    uint32_t SpareCount() const
    {
        uint32_t n = 0;
        for (Node* node = m_spare; node != nullptr; node = node->next) {
            ++n;
        }
        return n;
    }
    uint32_t BlockCount() const
    {
        uint32_t n = 0;
        for (Block* block = m_blocks; block != nullptr; block = block->next) {
            ++n;
        }
        return n;
    }
    Node* First() const { return m_first; }
    T& Front() { return m_first->value; }

    // Appends a value; false when no node could be had.
    bool PushBack(const T& value) {
        Node* node = AcquireNode();
        if (node == nullptr) {
            return false;
        }
        node->value = value;
        LinkBack(node);
        return true;
    }

    // A spare node, or a new one when none is spare (its links null); null when memory lacks.
    // The node is the caller's until it links it with LinkBack.
    Node* AcquireNode() {
        Node* node = AllocateNode();
        if (node != nullptr) {
            node->previous = nullptr;
            node->next = nullptr;
        }
        return node;
    }
    // Appends a node had from AcquireNode.
    void LinkBack(Node* node) {
        node->next = nullptr;
        node->previous = m_last;
        if (m_last != nullptr) {
            m_last->next = node;
        } else {
            m_first = node;
        }
        m_last = node;
        ++m_count;
    }

    // Unlinks the first node and recycles it (the caller reads the value first). Nothing
    // happens on an empty list.
    void PopFront() {
        if (m_first != nullptr) {
            Unlink(m_first);
        }
    }

    Node* Find(const T& value) const {
        for (Node* node = m_first; node != nullptr; node = node->next) {
            if (node->value == value) {
                return node;
            }
        }
        return nullptr;
    }

    bool Contains(const T& value) const { return Find(value) != nullptr; }

    // Removes the first node holding `value`; false when there is none.
    bool Remove(const T& value) {
        Node* node = Find(value);
        if (node == nullptr) {
            return false;
        }
        Unlink(node);
        return true;
    }

    void Unlink(Node* node) {
        if (node->previous != nullptr) {
            node->previous->next = node->next;
        } else {
            m_first = node->next;
        }
        if (node->next != nullptr) {
            node->next->previous = node->previous;
        } else {
            m_last = node->previous;
        }
        --m_count;
        node->previous = nullptr;
        node->next = m_spare;
        m_spare = node;
    }

    // Recycles every node; the memory stays with the list.
    void Clear() {
        while (m_first != nullptr) {
            Unlink(m_first);
        }
    }

    // Makes sure at least one spare node exists (a queue takes its first block when made).
    bool Reserve() {
        if (m_spare != nullptr) {
            return true;
        }
        return AddBlock();
    }

private:
    struct Block {
        Block* next;
    };

    static size_t BlockBytes(uint32_t nodes) { return sizeof(Block) + sizeof(Node) * nodes; }
    static constexpr size_t kAlignment = alignof(Node) > alignof(Block) ? alignof(Node) : alignof(Block);

    Node* AllocateNode() {
        if (m_spare == nullptr && !AddBlock()) {
            return nullptr;
        }
        Node* node = m_spare;
        m_spare = node->next;
        return node;
    }

    bool AddBlock() {
        void* memory = AllocateJobMemory(BlockBytes(m_nodesPerBlock), kAlignment < 8 ? 8 : kAlignment);
        if (memory == nullptr) {
            return false;
        }
        Block* block = static_cast<Block*>(memory);
        block->next = m_blocks;
        m_blocks = block;
        Node* nodes = reinterpret_cast<Node*>(reinterpret_cast<char*>(memory) + sizeof(Block));
        for (uint32_t i = 0; i < m_nodesPerBlock; ++i) {
            nodes[i].previous = nullptr;
            nodes[i].next = m_spare;
            nodes[i].value = T();
            m_spare = &nodes[i];
        }
        return true;
    }

    void FreeAll() {
        while (m_blocks != nullptr) {
            Block* next = m_blocks->next;
            FreeJobMemory(m_blocks, BlockBytes(m_nodesPerBlock), kAlignment < 8 ? 8 : kAlignment);
            m_blocks = next;
        }
        m_first = m_last = m_spare = nullptr;
        m_count = 0;
    }

    Node* m_first = nullptr;
    Node* m_last = nullptr;
    Node* m_spare = nullptr;
    Block* m_blocks = nullptr;
    uint32_t m_count = 0;
    uint32_t m_nodesPerBlock;
};

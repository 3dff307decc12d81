#pragma once
// Intrusive doubly linked list of allocators. A node lives inside the allocator it links;
// its owner is that allocator (or null while the node is not part of a list where that matters).
// Lists are guarded by the lock of the allocator that holds the list.
#include <cstdint>

class Allocator;

struct AllocatorLink {
    Allocator* owner = nullptr;
    AllocatorLink* next = nullptr;
    AllocatorLink* prev = nullptr;
};

struct AllocatorList {
    AllocatorLink* recent = nullptr;  // most recently linked node; null when the list is empty
    AllocatorLink* first = nullptr;
    AllocatorLink* last = nullptr;
    uint32_t count = 0;

    bool IsEmpty() const { return recent == nullptr; }

    void Append(AllocatorLink* node)
    {
        node->next = nullptr;
        node->prev = last;
        if (last)
            last->next = node;
        else
            first = node;
        last = node;
        recent = node;
        ++count;
    }

    void PushFront(AllocatorLink* node)
    {
        node->prev = nullptr;
        node->next = first;
        if (first)
            first->prev = node;
        else
            last = node;
        first = node;
        recent = node;
        ++count;
    }

    void Unlink(AllocatorLink* node)
    {
        if (node->prev)
            node->prev->next = node->next;
        else
            first = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            last = node->prev;
        if (recent == node)
            recent = last;
        node->next = node->prev = nullptr;
        --count;
    }

    void Reset() { *this = AllocatorList{}; }
};

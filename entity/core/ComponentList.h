#pragma once
// ComponentList: the live components of one type in creation order, except that a removed entry
// is replaced by the last one (constant-time removal). Each component keeps its position (its
// list index). A full list grows to its capacity plus half of it, at least by one; a removal
// that leaves it empty gives the storage back, and the next append grows it from nothing
// (capacities 1, 2, 3, 4, 6, 9, 13 ...). Owned by its manager; not locked.
#include <cstdint>

#include "entity/core/Component.h"

class Allocator;

class ComponentList {
public:
    ComponentList() = default;
    ~ComponentList() { FreeStorage(); }
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;

    // Room for at least `capacity` entries; false when memory lacks.
    bool Reserve(uint64_t capacity);
    // Appends the component and sets its list index; false when memory lacks (nothing changes).
    bool Append(Component* component);
    // Swap-removes a listed component; its index becomes -1. False when it is not listed here.
    bool Remove(Component* component);

    uint64_t Size() const { return m_size; }
    uint64_t Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_size == 0; }
    Component* const* begin() const { return m_items; }
    Component* const* end() const { return m_items + m_size; }
    Component* operator[](uint64_t index) const { return m_items[index]; }
    // The list object itself is what posted calls read their items from.
    Component** Data() { return m_items; }

private:
    bool Grow(uint64_t capacity);
    void FreeStorage();

    Component** m_items = nullptr;
    uint64_t m_size = 0;
    uint64_t m_capacity = 0;
    Allocator* m_from = nullptr;
};

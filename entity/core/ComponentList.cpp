#include "entity/core/ComponentList.h"

#include <cstring>

#include "entity/core/ComponentStorage.h"

bool ComponentList::Reserve(uint64_t capacity)
{
    return capacity <= m_capacity || Grow(capacity);
}

bool ComponentList::Append(Component* component)
{
    if (m_size == m_capacity) {
        const uint64_t grown = m_capacity + m_capacity / 2;
        if (!Grow(grown > m_size + 1 ? grown : m_size + 1)) {
            return false;
        }
    }
    component->SetListIndex(static_cast<int64_t>(m_size));
    m_items[m_size++] = component;
    return true;
}

bool ComponentList::Remove(Component* component)
{
    const int64_t index = component->GetListIndex();
    if (index < 0 || static_cast<uint64_t>(index) >= m_size || m_items[index] != component) {
        return false;
    }
    Component* last = m_items[m_size - 1];
    m_items[index] = last;
    last->SetListIndex(index);
    --m_size;
    component->SetListIndex(-1);
    if (m_size == 0) {
        FreeStorage();
    }
    return true;
}

bool ComponentList::Grow(uint64_t capacity)
{
    Allocator* from = nullptr;
    auto* items = static_cast<Component**>(AllocateComponentStorage(capacity * sizeof(Component*), &from));
    if (items == nullptr) {
        return false;
    }
    if (m_size != 0) {
        std::memcpy(items, m_items, m_size * sizeof(Component*));
    }
    FreeComponentStorage(m_items, m_capacity * sizeof(Component*), m_from);
    m_items = items;
    m_capacity = capacity;
    m_from = from;
    return true;
}

void ComponentList::FreeStorage()
{
    FreeComponentStorage(m_items, m_capacity * sizeof(Component*), m_from);
    m_items = nullptr;
    m_capacity = 0;
    m_from = nullptr;
}

#pragma once
// RefList: a singly linked list of reference-counted objects whose nodes come from the
// AllocatorRef it was made with. Each node holds one reference of its object; Destroy releases
// every object and frees every node. Not thread-safe; owned by value.
#include <forward_list>

#include "entity/scene/AllocatorRefAdapter.h"

template <class T>
class RefList {
public:
    using Adapter = AllocatorRefAdapter<T*>;

    explicit RefList(AllocatorRef* allocator) : m_list(Adapter(allocator)) {}
    ~RefList() { Destroy(); }
    RefList(const RefList&) = delete;
    RefList& operator=(const RefList&) = delete;

    // Puts the object first and takes a reference of it; false (no reference taken) for null or
    // when the node could not be allocated.
    bool PushFront(T* object)
    {
        if (object == nullptr) {
            return false;
        }
        try {
            m_list.push_front(object);
        } catch (const std::bad_alloc&) {
            return false;
        }
        object->AddRef();
        ++m_count;
        return true;
    }
    // Unlinks the first node holding the object and releases its reference.
    bool Remove(T* object)
    {
        for (auto before = m_list.before_begin(), it = m_list.begin(); it != m_list.end(); before = it++) {
            if (*it == object) {
                m_list.erase_after(before);
                --m_count;
                object->Release();
                return true;
            }
        }
        return false;
    }
    bool Contains(const T* object) const
    {
        for (const T* held : m_list) {
            if (held == object) {
                return true;
            }
        }
        return false;
    }
    // Releases every object, then frees its node.
    void Destroy()
    {
        while (!m_list.empty()) {
            T* object = m_list.front();
            m_list.pop_front();
            --m_count;
            object->Release();
        }
    }
    size_t Size() const { return m_count; }
    bool Empty() const { return m_list.empty(); }

    auto begin() { return m_list.begin(); }
    auto end() { return m_list.end(); }
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    std::forward_list<T*, Adapter> m_list;
    size_t m_count = 0;
};

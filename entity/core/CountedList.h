#pragma once
// CountedList: counted objects in the order they were added, each held by one reference of the
// list. Clear releases them all (the list is emptied first, so a release that reaches back into
// the list finds it empty). A plain member of its owner; not locked.
#include <algorithm>
#include <cstdint>
#include <vector>

template <class T>
class CountedList {
public:
    CountedList() = default;
    ~CountedList() { Clear(); }
    CountedList(const CountedList&) = delete;
    CountedList& operator=(const CountedList&) = delete;

    void Append(T* item)
    {
        item->AddRef();
        m_items.push_back(item);
    }
    // Drops the list's reference of `item`; false when the list does not hold it.
    bool Remove(T* item)
    {
        const auto found = std::find(m_items.begin(), m_items.end(), item);
        if (item == nullptr || found == m_items.end()) {
            return false;
        }
        m_items.erase(found);
        item->Release();
        return true;
    }
    void Clear()
    {
        std::vector<T*> items;
        items.swap(m_items);
        for (T* item : items) {
            item->Release();
        }
    }
    uint32_t Size() const { return static_cast<uint32_t>(m_items.size()); }
    T* Get(uint32_t i) const { return i < m_items.size() ? m_items[i] : nullptr; }
    typename std::vector<T*>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<T*> m_items;
};

#pragma once
// TreeMap: an ordered (red-black) map whose nodes come from the AllocatorRef it was made with.
// Destroy frees every node; the map stays usable afterwards. Not thread-safe; owned by value.
#include <functional>
#include <map>
#include <utility>

#include "entity/scene/AllocatorRefAdapter.h"

template <class Key, class Value, class Less = std::less<Key>>
class TreeMap {
public:
    using Adapter = AllocatorRefAdapter<std::pair<const Key, Value>>;
    using Map = std::map<Key, Value, Less, Adapter>;

    explicit TreeMap(AllocatorRef* allocator) : m_map(Less{}, Adapter(allocator)) {}
    ~TreeMap() { Destroy(); }
    TreeMap(const TreeMap&) = delete;
    TreeMap& operator=(const TreeMap&) = delete;

    // Inserts or replaces; false when the node could not be allocated.
    bool Set(const Key& key, const Value& value)
    {
        try {
            m_map.insert_or_assign(key, value);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    Value* Find(const Key& key)
    {
        auto it = m_map.find(key);
        return it != m_map.end() ? &it->second : nullptr;
    }
    const Value* Find(const Key& key) const
    {
        auto it = m_map.find(key);
        return it != m_map.end() ? &it->second : nullptr;
    }
    bool Erase(const Key& key) { return m_map.erase(key) != 0; }
    size_t Size() const { return m_map.size(); }
    bool Empty() const { return m_map.empty(); }
    // Frees every node.
    void Destroy() { m_map.clear(); }
    AllocatorRef* GetAllocator() const { return m_map.get_allocator().GetRef(); }

    typename Map::iterator begin() { return m_map.begin(); }
    typename Map::iterator end() { return m_map.end(); }
    typename Map::const_iterator begin() const { return m_map.begin(); }
    typename Map::const_iterator end() const { return m_map.end(); }

private:
    Map m_map;
};

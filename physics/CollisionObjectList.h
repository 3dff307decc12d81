#pragma once
// CollisionObjectList: the live list of one kind of collision object (character proxies,
// multi-part bodies), in which the manager syncs and reads back its objects every frame. An
// object's list index is its place here, -1 while it is in no list; removal swaps the last entry
// into the gap. A listed object leaves the list by itself when its last reference goes. Any
// thread; one recursive lock, held while the list is walked (a sync may list or unlist objects
// on the walking thread).
#include <cstdint>
#include <mutex>
#include <vector>

class CollisionBody;

class CollisionObjectList {
public:
    CollisionObjectList() = default;
    CollisionObjectList(const CollisionObjectList&) = delete;
    CollisionObjectList& operator=(const CollisionObjectList&) = delete;

    void Reserve(uint32_t count);
    // Appends an object that is in no list (else does nothing) and records the list on it.
    void Add(CollisionBody* object);
    // Takes a listed object out; others are ignored.
    void Remove(CollisionBody* object);
    uint32_t Size() const;
    // Forgets every object (their blocks are about to go with their pool).
    void Clear();
    // Calls visit(object) for every listed object in list order, under the list's lock. An
    // object the visit unlists is replaced by the moved last entry, which is visited next.
    template <class Visit>
    void ForEach(Visit&& visit)
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        size_t i = 0;
        while (i < m_objects.size()) {
            CollisionBody* object = m_objects[i];
            visit(object);
            if (i < m_objects.size() && m_objects[i] == object)
                ++i;
        }
    }

private:
    mutable std::recursive_mutex m_lock;
    std::vector<CollisionBody*> m_objects;
};

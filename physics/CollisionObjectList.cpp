#include "physics/CollisionObjectList.h"

#include "physics/CollisionBody.h"

void CollisionObjectList::Reserve(uint32_t count)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_objects.reserve(count);
}

void CollisionObjectList::Add(CollisionBody* object)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (object->GetListIndex() != -1)
        return;
    object->SetListIndex(static_cast<int64_t>(m_objects.size()));
    object->SetHomeList(this);
    m_objects.push_back(object);
}

void CollisionObjectList::Remove(CollisionBody* object)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const int64_t index = object->GetListIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_objects.size() || m_objects[index] != object)
        return;
    CollisionBody* last = m_objects.back();
    m_objects[index] = last;
    last->SetListIndex(index);
    m_objects.pop_back();
    object->SetListIndex(-1);
    object->SetHomeList(nullptr);
}

uint32_t CollisionObjectList::Size() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return static_cast<uint32_t>(m_objects.size());
}

void CollisionObjectList::Clear()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (CollisionBody* object : m_objects) {
        object->SetListIndex(-1);
        object->SetHomeList(nullptr);
    }
    m_objects.clear();
}

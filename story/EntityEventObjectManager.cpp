#include "story/EntityEventObjectManager.h"

#include <new>

#include "data/tables/DataRow.h"

EntityEventObjectManager* g_entityEventObjectManager = nullptr;

EntityEventObjectManager::~EntityEventObjectManager()
{
    if (g_entityEventObjectManager == this) {
        g_entityEventObjectManager = nullptr;
    }
}

EntityEventObject* EntityEventObjectManager::Find(uint32_t entityId) const
{
    for (const auto& object : m_objects) {
        if (object->entityId == entityId) {
            return object.get();
        }
    }
    return nullptr;
}

EntityEventObject* EntityEventObjectManager::Create(const EntityEventObjectRequest& request)
{
    if (Find(request.entityId) != nullptr || request.row == nullptr || request.row->GetData() == nullptr) {
        return nullptr;
    }
    std::unique_ptr<EntityEventObject> object(new (std::nothrow) EntityEventObject{request.requester, request.row,
                                                                                   request.entityId});
    if (object == nullptr) {
        return nullptr;
    }
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

void EntityEventObjectManager::Release(EntityEventObject* object)
{
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it->get() == object) {
            m_objects.erase(it);
            return;
        }
    }
}

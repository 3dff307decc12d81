#pragma once
// PooledComponentManager<T>: the manager of component class T. Components live in blocks of a
// fixed pool sized by the type's capacity; a map finds them by entity id (it never rehashes: it
// is sized for the whole pool); an update list holds those whose class keeps an update index.
// Derived managers hook creation and destruction. Main thread; FindComponent may be called
// from job workers while nothing is created or destroyed.
#include <new>
#include <unordered_map>
#include <vector>

#include "entity/core/Component.h"
#include "entity/core/ComponentManager.h"
#include "entity/core/ComponentTypeTable.h"
#include "entity/core/EntityBlockPool.h"
#include "entity/core/EntityIdHash.h"
#include "entity/core/EntityResults.h"

template <class T>
class PooledComponentManager : public ComponentManager {
public:
    explicit PooledComponentManager(const ComponentTypeInfo& info) : m_info(info) {}
    ~PooledComponentManager() override { DestroyAll(); }

    bool Initialize() override
    {
        SetMasks(m_info.categoryMask, m_info.worldMask);
        if (!m_pool.Initialize(sizeof(T), m_info.capacity)) {
            return false;
        }
        m_components.reserve(m_info.capacity);
        return true;
    }

    void Release() override
    {
        DestroyAll();
        m_pool.Terminate();
    }

    Component* CreateComponent(EntityId id) override
    {
        if (T* existing = Find(id)) {
            return existing;
        }
        void* block = m_pool.Allocate();
        if (block == nullptr) {
            ReportResult("", nullptr, kResultPoolExhausted, kLevelError);
            return nullptr;
        }
        T* component = ::new (block) T();
        if (component->GetUpdateIndex() == -1) {
            component->SetUpdateIndex(static_cast<int32_t>(m_updateList.size()));
            m_updateList.push_back(component);
        }
        m_components.emplace(id, component);
        OnComponentCreated(id, *component);
        return component;
    }

    bool DestroyComponent(EntityId id) override
    {
        auto it = m_components.find(id);
        if (it == m_components.end()) {
            return false;
        }
        T* component = it->second;
        OnComponentDestroyed(id, *component);
        Unlist(component);
        m_components.erase(it);
        component->~T();
        m_pool.Free(component);
        return true;
    }

    Component* FindComponent(EntityId id) const override { return Find(id); }

    T* Find(EntityId id) const
    {
        auto it = m_components.find(id);
        return it != m_components.end() ? it->second : nullptr;
    }

    const ComponentTypeInfo& GetTypeInfo() const { return m_info; }
    uint32_t GetComponentCount() const { return static_cast<uint32_t>(m_components.size()); }
    const std::vector<T*>& GetUpdateList() const { return m_updateList; }

protected:
    // Called after a component was made and listed, and before one is destroyed.
    virtual void OnComponentCreated(EntityId id, T& component) { (void)id, (void)component; }
    virtual void OnComponentDestroyed(EntityId id, T& component) { (void)id, (void)component; }

private:
    void Unlist(T* component)
    {
        const int32_t index = component->GetUpdateIndex();
        if (index < 0 || static_cast<size_t>(index) >= m_updateList.size() || m_updateList[index] != component) {
            return;
        }
        T* last = m_updateList.back();
        m_updateList[index] = last;
        last->SetUpdateIndex(index);
        m_updateList.pop_back();
        component->SetUpdateIndex(-1);
    }

    void DestroyAll()
    {
        while (!m_components.empty()) {
            DestroyComponent(m_components.begin()->first);
        }
        m_updateList.clear();
        m_updateList.shrink_to_fit();
    }

    const ComponentTypeInfo& m_info;
    EntityBlockPool m_pool;
    std::unordered_map<EntityId, T*, EntityIdHash> m_components;
    std::vector<T*> m_updateList;
};

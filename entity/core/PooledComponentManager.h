#pragma once
// PooledComponentManager<T>: the manager of component class T. Components live in fixed-size
// blocks of a pool whose first region holds the type's capacity; when that is full the pool adds
// overflow regions sized from the type's growth count (none when it is 0). The live list holds
// every component in creation order except that a destroyed entry is replaced by the last one;
// the id map finds a component by entity id. List and map are reserved for the capacity, so up
// to that many components allocate nothing more. Derived managers hook creation and destruction.
// Main thread; FindComponent and walks of the live list may run on job workers while nothing
// creates or destroys components of the type.
#include <new>

#include "entity/core/Component.h"
#include "entity/core/ComponentIdMap.h"
#include "entity/core/ComponentList.h"
#include "entity/core/ComponentManager.h"
#include "entity/core/ComponentTypeTable.h"
#include "entity/core/EntityBlockPool.h"
#include "entity/core/EntityResults.h"

template <class T>
class PooledComponentManager : public ComponentManager {
public:
    explicit PooledComponentManager(const ComponentTypeInfo& info) : m_info(info) {}
    ~PooledComponentManager() override { DestroyAll(); }

    bool Initialize() override
    {
        SetMasks(m_info.categoryMask, m_info.worldMask);
        if (!m_pool.Initialize(sizeof(T), m_info.capacity, m_info.growth, m_pageSource)) {
            return false;
        }
        return m_list.Reserve(m_info.capacity) && m_map.Reserve(m_info.capacity);
    }

    // Destroys what is left (normally nothing: the entity manager destroyed every entity) and
    // terminates the pool.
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
        if (component->GetListIndex() == -1 && !m_list.Append(component)) {
            return Abandon(component);
        }
        if (!m_map.Insert(id, component)) {
            m_list.Remove(component);
            return Abandon(component);
        }
        OnComponentCreated(id, *component);
        return component;
    }

    bool DestroyComponent(EntityId id) override
    {
        T* component = Find(id);
        if (component == nullptr) {
            return false;
        }
        OnComponentDestroying(id, *component);
        m_list.Remove(component);
        m_map.Erase(id);
        component->~T();
        m_pool.Free(component);
        return true;
    }

    Component* FindComponent(EntityId id) const override { return Find(id); }
    T* Find(EntityId id) const { return static_cast<T*>(m_map.Find(id)); }

    const ComponentTypeInfo& GetTypeInfo() const { return m_info; }
    uint32_t GetComponentCount() const { return static_cast<uint32_t>(m_map.Size()); }
    // The live components in list order; per-frame walks read them from here.
    const ComponentList& GetLiveList() const { return m_list; }
    ComponentList& GetLiveList() { return m_list; }
    T* GetLive(uint64_t index) const { return static_cast<T*>(m_list[index]); }
    const EntityBlockPool& GetPool() const { return m_pool; }
    // Overflow regions come from this allocator instead of the memory system's (set before
    // Initialize; tests use it to run the pool dry).
    void SetOverflowSource(Allocator* pageSource) { m_pageSource = pageSource; }

protected:
    // Called after a component was made and listed, and before one is destroyed.
    virtual void OnComponentCreated(EntityId id, T& component) { (void)id, (void)component; }
    virtual void OnComponentDestroying(EntityId id, T& component) { (void)id, (void)component; }

private:
    // A component that could not be listed or mapped (memory lacked): undone and reported as a
    // failed allocation.
    Component* Abandon(T* component)
    {
        component->~T();
        m_pool.Free(component);
        ReportResult("", nullptr, kResultPoolExhausted, kLevelError);
        return nullptr;
    }

    void DestroyAll()
    {
        while (m_map.Size() != 0) {
            EntityId first = 0;
            bool found = false;
            m_map.ForEach([&](EntityId id, Component*) {
                if (!found) {
                    first = id;
                    found = true;
                }
            });
            DestroyComponent(first);
        }
    }

    const ComponentTypeInfo& m_info;
    EntityBlockPool m_pool;
    ComponentList m_list;
    ComponentIdMap m_map;
    Allocator* m_pageSource = nullptr;
};

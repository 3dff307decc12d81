#pragma once
// DataTableResource: the resource of the root list and of every table. It stores two hooks,
// each {user object, function}: the load hook, run in the load step once the file's bytes are
// in memory, and the state hook, run on the main thread in ResourceManager::Tick when the load
// has finished (both kinds complete on the main thread).
#include "data/resource/Resource.h"
#include "host/sync/CriticalSection.h"

class DataTableResource final : public Resource
{
public:
    using LoadHook = Result (*)(void* user, Resource* resource);
    using StateHook = Result (*)(void* user, Resource* resource, int32_t resultState);

    DataTableResource(LoadHook load, StateHook state, void* user) : m_load(load), m_state(state), m_user(user)
    {
        SetFlags(kFlagMainThreadCompletion);
    }

    Result OnDataLoaded() override
    {
        host::CriticalSectionScope scope(m_hookLock);
        return m_load && m_user ? m_load(m_user, this) : 0;
    }
    Result OnStateChanged(int32_t resultState) override
    {
        host::CriticalSectionScope scope(m_hookLock);
        return m_state && m_user ? m_state(m_user, this, resultState) : 0;
    }
    uint64_t GetMemorySize() override { return GetDataSize() + sizeof(*this); }

    // Stops the hooks from reaching their user object: its owner lets it go while the load
    // may still be running or waiting for its completion. Waits for a hook that runs now.
    void DetachHooks()
    {
        host::CriticalSectionScope scope(m_hookLock);
        m_user = nullptr;
    }

private:
    host::CriticalSection m_hookLock;
    LoadHook m_load;
    StateHook m_state;
    void* m_user;
};

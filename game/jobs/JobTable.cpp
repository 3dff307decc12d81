#include "game/jobs/JobTable.h"

#include <new>

#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JoinJob.h"
#include "platform/jobs/JobWorkerPool.h"

JobTable* g_jobTable = nullptr;
ParallelForContextRegistry* g_parallelForContextRegistry = nullptr;

bool JobTable::Create()
{
    if (g_jobTable != nullptr) {
        return false;
    }
    JobTable* table = new (std::nothrow) JobTable();
    if (table == nullptr) {
        return false;
    }
    g_jobTable = table;
    if (!table->Initialize()) {
        delete table;  // clears the global
        return false;
    }
    return true;
}

void JobTable::Destroy()
{
    if (g_jobTable != nullptr) {
        g_jobTable->ClearEntries();
        delete g_jobTable;
    }
}

bool JobTable::Initialize()
{
    if (g_parallelForContextRegistry != nullptr) {
        return false;
    }
    g_parallelForContextRegistry = new (std::nothrow) ParallelForContextRegistry();
    if (g_parallelForContextRegistry == nullptr) {
        return false;
    }
    m_pool = g_gameJobSystem != nullptr ? g_gameJobSystem->GamePool() : nullptr;
    if (m_pool == nullptr) {
        delete g_parallelForContextRegistry;
        g_parallelForContextRegistry = nullptr;
        return false;
    }
    const uint32_t workers = m_pool->GetWorkerCount();
    m_currentSlots = new (std::nothrow) Entry[workers == 0 ? 1 : workers];
    m_entries = new (std::nothrow) Entry[kEntryCount];
    if (m_currentSlots == nullptr || m_entries == nullptr ||
        !m_mainJob.Initialize(workers + 1, /*counterMode=*/true, m_pool)) {
        delete[] m_currentSlots;
        delete[] m_entries;
        m_currentSlots = nullptr;
        m_entries = nullptr;
        m_pool = nullptr;
        delete g_parallelForContextRegistry;
        g_parallelForContextRegistry = nullptr;
        return false;
    }
    m_slotCount = workers;
    m_entryCount = kEntryCount;
    return true;
}

JobTable::~JobTable()
{
    ClearEntries();
    delete[] m_entries;
    delete[] m_currentSlots;
    m_mainJob.Release();
    if (m_pool != nullptr) {
        delete g_parallelForContextRegistry;
        g_parallelForContextRegistry = nullptr;
    }
    if (g_jobTable == this) {
        g_jobTable = nullptr;
    }
}

void JobTable::DestroyJob(const Entry& entry)
{
    if (entry.kind == EntryKind::kParallel) {
        delete static_cast<ParallelJob*>(entry.job);
    } else if (entry.kind == EntryKind::kJoin) {
        delete static_cast<JoinJob*>(entry.job);
    }
}

bool JobTable::SetEntry(uint32_t index, const Entry& entry)
{
    if (index >= m_entryCount) {
        return false;
    }
    DestroyJob(m_entries[index]);
    m_entries[index] = entry;
    return true;
}

ParallelJob* JobTable::CreateParallelJob(uint32_t index)
{
    if (index >= m_entryCount) {
        return nullptr;
    }
    ParallelJob* job = new (std::nothrow) ParallelJob();
    if (job == nullptr) {
        return nullptr;
    }
    if (!job->Initialize(m_pool->GetWorkerCount(), /*counterMode=*/false, m_pool)) {
        delete job;
        return nullptr;
    }
    job->SetStealable(true);
    SetEntry(index, Entry{job, EntryKind::kParallel});
    return job;
}

JoinJob* JobTable::CreateJoinJob(uint32_t index)
{
    if (index >= m_entryCount) {
        return nullptr;
    }
    JoinJob* job = new (std::nothrow) JoinJob(m_pool);
    if (job == nullptr) {
        return nullptr;
    }
    job->SetStealable(true);
    SetEntry(index, Entry{job, EntryKind::kJoin});
    return job;
}

ParallelJob* JobTable::GetJob(uint32_t index) const
{
    if (index >= m_entryCount || m_entries[index].kind != EntryKind::kParallel) {
        return nullptr;
    }
    return static_cast<ParallelJob*>(m_entries[index].job);
}

JoinJob* JobTable::GetJoinJob(uint32_t index) const
{
    if (index >= m_entryCount || m_entries[index].kind != EntryKind::kJoin) {
        return nullptr;
    }
    return static_cast<JoinJob*>(m_entries[index].job);
}

ParallelJob* JobTable::FindJob(int32_t workerIndex) const
{
    const Entry* slot = nullptr;
    if (workerIndex == -1) {
        slot = &m_mainSlot;
    } else if (workerIndex >= 0 && static_cast<uint32_t>(workerIndex) < m_slotCount) {
        slot = &m_currentSlots[workerIndex];
    }
    if (slot == nullptr || slot->kind != EntryKind::kParallel) {
        return nullptr;
    }
    return static_cast<ParallelJob*>(slot->job);
}

void JobTable::SetCurrentJob(int32_t workerIndex, ParallelJob* job)
{
    Entry value{job, job != nullptr ? EntryKind::kParallel : EntryKind::kEmpty};
    if (workerIndex == -1) {
        m_mainSlot = value;
    } else if (workerIndex >= 0 && static_cast<uint32_t>(workerIndex) < m_slotCount) {
        m_currentSlots[workerIndex] = value;
    }
}

void JobTable::WaitAll()
{
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        const Entry& entry = m_entries[i];
        if (entry.job == nullptr || entry.job->GetState() == kJobIdle) {
            continue;
        }
        if (entry.kind == EntryKind::kParallel) {
            static_cast<ParallelJob*>(entry.job)->Wait();
        } else if (entry.kind == EntryKind::kJoin) {
            static_cast<JoinJob*>(entry.job)->WaitAndClear();
        }
    }
}

void JobTable::ClearEntries()
{
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        DestroyJob(m_entries[i]);
        m_entries[i] = Entry{};
    }
}

ParallelForContextRegistry::~ParallelForContextRegistry()
{
    host::CriticalSectionScope lock(m_lock);
    while (m_pools != nullptr) {
        Node* node = m_pools;
        m_pools = node->next;
        delete node->pool;
        delete node;
    }
    m_last = nullptr;
    m_count = 0;
}

void ParallelForContextRegistry::Append(ParallelForContextPool* pool)
{
    Node* node = new Node{pool, nullptr};
    if (m_last != nullptr) {
        m_last->next = node;
    } else {
        m_pools = node;
    }
    m_last = node;
    ++m_count;
}

void ParallelForContextRegistry::AddPool(ParallelForContextPool* pool)
{
    host::CriticalSectionScope lock(m_lock);
    Append(pool);
}

ParallelForContextPool* ParallelForContextRegistry::FindOrCreate(std::atomic<ParallelForContextPool*>* slot,
                                                                 PoolMaker make)
{
    host::CriticalSectionScope lock(m_lock);
    ParallelForContextPool* pool = slot->load(std::memory_order_acquire);
    if (pool == nullptr) {
        pool = make(slot);
        if (pool != nullptr) {
            Append(pool);
            slot->store(pool, std::memory_order_release);
        }
    }
    return pool;
}

#pragma once
// The game's table of reusable frame jobs: exactly 87 entries, each empty, a ParallelJob or a
// JoinJob, created once by the frame graph builder and reused every frame; plus the main
// ParallelJob (counter mode, one share per game-pool worker and one for the calling thread)
// through which main-thread code runs parallel loops, and one current-job slot per worker so
// that a body can find the ParallelJob it runs in (FindJob).
//
// One instance in g_jobTable, created after the GameJobSystem has started and destroyed at the
// end of the game loop's shutdown. Entries are written on the main thread while no job runs;
// each worker writes and reads only its own current-job slot.
#include <atomic>
#include <cstdint>
#include <thread>

#include "game/jobs/ParallelJob.h"
#include "host/sync/CriticalSection.h"

class JobWorkerPool;
class JoinJob;
class ParallelForContextRegistry;

class JobTable {
public:
    static constexpr uint32_t kEntryCount = 87;

    enum class EntryKind : uint32_t { kEmpty = 0, kParallel = 1, kJoin = 2 };
    struct Entry {
        Job* job = nullptr;
        EntryKind kind = EntryKind::kEmpty;
    };

    // Fails when a table exists or it cannot be initialised.
    static bool Create();
    static void Destroy();

    ~JobTable();

    // A new job at the index (destroying whatever was there); null for an index of 87 or more
    // or when out of memory.
    ParallelJob* CreateParallelJob(uint32_t index);
    JoinJob* CreateJoinJob(uint32_t index);
    bool SetEntry(uint32_t index, const Entry& entry);

    // The ParallelJob at the index; null for an empty entry, a JoinJob or an index past the end.
    ParallelJob* GetJob(uint32_t index) const;
    JoinJob* GetJoinJob(uint32_t index) const;
    const Entry& EntryAt(uint32_t index) const { return m_entries[index]; }
    uint32_t EntryCount() const { return m_entryCount; }

    // The ParallelJob running on that game-pool worker (-1: the main slot); null otherwise.
    ParallelJob* FindJob(int32_t workerIndex) const;
    void SetCurrentJob(int32_t workerIndex, ParallelJob* job);

    // Waits for every job that is not idle (shutdown).
    void WaitAll();
    // Destroys every entry's job and leaves the entries empty.
    void ClearEntries();

    ParallelJob& MainJob() { return m_mainJob; }
    JobWorkerPool* Pool() const { return m_pool; }
    // The thread that created the table: the main thread, which runs parallel loops through the
    // main job.
    bool IsMainThread() const { return std::this_thread::get_id() == m_mainThread; }

private:
    JobTable() = default;
    bool Initialize();
    static void DestroyJob(const Entry& entry);

    ParallelJob m_mainJob;
    JobWorkerPool* m_pool = nullptr;
    std::thread::id m_mainThread = std::this_thread::get_id();
    Entry* m_currentSlots = nullptr;
    uint32_t m_slotCount = 0;
    Entry m_mainSlot;
    Entry* m_entries = nullptr;
    uint32_t m_entryCount = 0;
};

extern JobTable* g_jobTable;

// Pools of ParallelForContexts, one per context kind, created on first use by the code that
// owns that kind; destroyed with the JobTable, in the order they were created.
class ParallelForContextPool {
public:
    virtual ~ParallelForContextPool() = default;
};

class ParallelForContextRegistry {
public:
    ~ParallelForContextRegistry();
    // Takes ownership of the pool.
    void AddPool(ParallelForContextPool* pool);
    // The pool in `slot`; when the slot is empty, one made by `make` (given the slot) is stored
    // there and owned. Under the registry's lock, so two threads never make two pools of a kind.
    // Null when `make` fails (tried again next time).
    using PoolMaker = ParallelForContextPool* (*)(std::atomic<ParallelForContextPool*>* slot);
    ParallelForContextPool* FindOrCreate(std::atomic<ParallelForContextPool*>* slot, PoolMaker make);
    uint32_t PoolCount() const { return m_count; }

private:
    struct Node {
        ParallelForContextPool* pool;
        Node* next;
    };
    void Append(ParallelForContextPool* pool);

    host::CriticalSection m_lock;
    Node* m_pools = nullptr;
    Node* m_last = nullptr;
    uint32_t m_count = 0;
};

extern ParallelForContextRegistry* g_parallelForContextRegistry;

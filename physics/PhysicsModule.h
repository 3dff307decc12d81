#pragma once
// PhysicsModule: the physics layer's memory and the kit's memory system. One instance, started
// by the graphics module's start-up before the physics world system and stopped after it; read
// through the free functions below, which answer null while no module runs.
//
// Heaps: the world-system heap (the world system, the task runner and its callback lists), the
// world allocator (body interfaces, filters, codecs, height-field objects, jobs, the shape
// cache and its tables), the general heap (movers and their queries), the physics heap (the
// worlds' buffers, collision resources), the feature heap (the world context) and the kit
// allocator (temporary arrays of the shape code). Here they are all one heap: the memory
// manager's shared heap when it runs, else a C-heap allocator of the module's own.
// Start and stop on the main thread; the heaps are thread-safe.
#include <cstddef>

class Allocator;
class JobWorkerPool;
namespace kit {
class MemorySystem;
}

enum class PhysicsHeap {
    WorldSystem,
    World,
    General,
    Physics,
    Feature,
    Kit,
};

class PhysicsModule {
public:
    // False when a module runs already or its memory cannot be set up. `heap` null: the
    // memory manager's shared heap, else a C-heap allocator of the module's own.
    static bool Start(Allocator* heap = nullptr);
    static void Stop();
    static PhysicsModule* Get();

    Allocator* GetHeap(PhysicsHeap which) const;
    kit::MemorySystem* GetKitMemory() const;
    // One incremental collection of the kit memory system, at most `blocks` blocks; answers how
    // many were freed (0 without a kit memory system).
    size_t CollectKitGarbage(size_t blocks);
    // End of the frame's character physics: a statistics report asked for (bit 0 of the
    // statistics flags) is made, and the flags are cleared. Counted.
    void FlushMemoryStatistics();
    void RequestMemoryStatistics();
    uint32_t GetStatisticsFlushCount() const;
    // The job interface: a worker pool lent to the physics work for the whole run (the graphics
    // module lends the GPU device's pool); null when none is lent. Main thread.
    void LendJobPool(JobWorkerPool* pool);
    JobWorkerPool* GetJobPool() const;

private:
    struct State;
    PhysicsModule() = default;
    ~PhysicsModule();
    State* m_state = nullptr;
};

// The heap of the running module, or null.
Allocator* GetPhysicsHeap(PhysicsHeap which);
// The calling thread's physics-kit allocator when it has one, else the world allocator; null
// without a module.
Allocator* GetPhysicsQueryAllocator();

#pragma once
// PhysicsTaskRunner: spreads the physics step over a worker pool. It owns job set A (one job per
// worker), job set B (one job, for stepping world 1 beside world 0), the kit task queue that
// runs a world's step phases, and four callback lists of per-step work: list 0 (parallel,
// before the step), list 1 (in order, before), list 2 (parallel, after) and list 3 (in order,
// after). One instance (a second Create is refused), made by the graphics module's start-up
// and destroyed by its shutdown before the world system. The step drives it from one thread.
//
// The kit steps one world on one thread, so a step with several threads runs the world's
// phases as serial kit tasks: the helpers join the queue but only one thread works at a time.
#include "host/kit/kit_task.h"
#include "physics/PhysicsCallbackList.h"
#include "physics/PhysicsJob.h"

#include <atomic>
#include <cstdint>

class Allocator;
class JobWorkerPool;
namespace kit {
class World;
}

// True on a thread while it runs the physics step's own work (list entries, step phases): such
// work must not wait for the step to end.
bool IsInsidePhysicsStep();

struct PhysicsStepInput {
    float dt = 0.0f;
    int32_t threadCount = 1;
};

class PhysicsTaskRunner {
public:
    static constexpr int kListCount = 4;

    // False when a runner exists already or anything cannot be made (then nothing is kept).
    // `pool` may be null: everything then runs on the stepping thread.
    static bool Create(Allocator* heap, JobWorkerPool* pool);
    // Stops the queue, destroys the job sets (each waited for first) and frees the runner.
    static void Shutdown();
    static PhysicsTaskRunner* Get();

    // Takes a pool when the runner has none yet (the game's pools start after the runner);
    // false when it has one or the jobs cannot be made. Not while a step runs.
    bool AttachPool(JobWorkerPool* pool);
    JobWorkerPool* Pool() const { return m_pool; }
    int32_t WorkerCount() const;
    PhysicsJobSet& SetA() { return *m_setA; }
    PhysicsJobSet& SetB() { return *m_setB; }
    PhysicsCallbackList& List(int i) { return m_lists[i]; }
    kit::TaskQueue& Queue() { return m_queue; }

    // Steps the world once: with more than one thread through the task queue on job set A and
    // this thread, otherwise on this thread alone.
    void StepPhases(kit::World& world, const PhysicsStepInput& input);
    // Run entries of list 0 (with `argument`) or list 2 until none is left; any number of
    // threads may run one list at once, each entry runs once per reset.
    void RunList0(void* argument);
    void RunList2();
    // Every entry of list 1 or 3 in order, on this thread.
    void RunListInOrder(int list, void* argument);

private:
    PhysicsTaskRunner() = default;
    ~PhysicsTaskRunner();
    static void ProcessQueue(void* runner, void* argument, void* value1, void* value2);

    JobWorkerPool* m_pool = nullptr;
    PhysicsJobSet* m_setA = nullptr;
    PhysicsJobSet* m_setB = nullptr;
    PhysicsCallbackList m_lists[kListCount];
    kit::TaskQueue m_queue{64};
    std::atomic<kit::TaskGraph*> m_pendingGraph{nullptr};
    Allocator* m_heap = nullptr;
};

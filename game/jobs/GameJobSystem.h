#pragma once
// The game's two worker pools: the game pool (below-normal priority, logical processors minus
// 2 workers, at least 1 and at most 15) runs the frame jobs, their shares and join jobs; the
// background pool (exactly 8 workers, below normal) takes work pushed to fixed lanes.
//
// One instance in g_gameJobSystem, built and started before every world system and destroyed
// last in the game loop's shutdown. Start and the destructor run on the main thread;
// QueueBackground may be called from any thread.
#include <cstdint>

class Job;
class JobWorkerPool;

class GameJobSystem {
public:
    static constexpr int32_t kBelowNormalPriority = -1;
    static constexpr uint32_t kGamePoolCap = 15;
    static constexpr uint32_t kBackgroundWorkers = 8;

    // Background lanes: character requests (1, 2) and stage streaming (4, 6).
    enum Lane : uint32_t { kLane1 = 1, kLane2 = 2, kLane4 = 4, kLane6 = 6 };

    GameJobSystem();
    virtual ~GameJobSystem();

    // Creates and starts both pools and prepares their workers: each worker runs one start-up job
    // that binds its allocator channels (game workers as thread kind 6, sharing the main
    // thread's heaps; background workers as kind 7, with their own default-channel heap). False
    // when either pool fails (what was made stays for the destructor). `gameWorkers` 0 chooses
    // the count automatically.
    bool Start(uint32_t gameWorkers = 0);

    // Pushes the job to the background worker of the lane (lane modulo worker count) and wakes it.
    bool QueueBackground(Lane lane, Job* job);

    JobWorkerPool* GamePool() const { return m_gamePool; }
    JobWorkerPool* BackgroundPool() const { return m_backgroundPool; }

private:
    static JobWorkerPool* StartPool(uint32_t count, uint32_t cap, uint32_t threadKind);

    JobWorkerPool* m_gamePool = nullptr;
    JobWorkerPool* m_backgroundPool = nullptr;
};

extern GameJobSystem* g_gameJobSystem;

// One frame of the whole frame phase graph with empty callbacks and empty job bodies on eight
// game workers: the walk over 369 phases and 278 nodes, 50 submits and 31 joins.
// Arg 1 also starts the general pool beside the game's pools, as the program does (logical
// processors - 2 workers, like the game pool), and keeps it busy with fan-outs of tiny jobs from
// a thread of its own, so that the two pools' workers compete for the processors.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "game/loop/FrameStepRegistry.h"
#include "game/app/GameLoop.h"
#include "host/thread/HostThread.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

// The general pool with a feeder thread that hands it 256 tiny jobs at a time and waits for
// them, over and over, until destroyed.
class BusyGeneralPool {
public:
    BusyGeneralPool() {
        m_started = m_pool.Start(host::kThreadPriorityNormal, 0, 16);
        if (!m_started) {
            return;
        }
        m_pool.EnableWorkStealing();
        m_feeder = std::thread([this] { Feed(); });
    }
    ~BusyGeneralPool() {
        m_stop.store(true);
        if (m_feeder.joinable()) {
            m_feeder.join();
        }
        m_pool.Stop();
    }
    BusyGeneralPool(const BusyGeneralPool&) = delete;
    BusyGeneralPool& operator=(const BusyGeneralPool&) = delete;
    bool IsStarted() const { return m_started; }

private:
    static constexpr uint32_t kJobs = 256;

    void Feed() {
        std::vector<std::unique_ptr<CallbackJob>> jobs;
        std::vector<Job*> list;
        std::atomic<uint32_t>* sink = &m_sink;
        for (uint32_t i = 0; i < kJobs; ++i) {
            jobs.push_back(std::make_unique<CallbackJob>(Callable<void()>::FromFunctor([sink] {
                uint32_t x = sink->load(std::memory_order_relaxed);
                for (int n = 0; n < 256; ++n) {
                    x = x * 1664525u + 1013904223u;
                }
                sink->store(x, std::memory_order_relaxed);
            })));
            jobs.back()->SetStealable(true);
            list.push_back(jobs.back().get());
        }
        while (!m_stop.load(std::memory_order_relaxed)) {
            for (auto& job : jobs) {
                job->Rearm();
            }
            m_pool.PushBatch(list.data(), kJobs);
            m_pool.RunWhile(Callable<bool()>::FromFunctor([&list] {
                for (Job* job : list) {
                    if (!job->IsDone()) {
                        return true;
                    }
                }
                return false;
            }), true);
        }
    }

    JobWorkerPool m_pool;
    bool m_started = false;
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_sink{1};
    std::thread m_feeder;
};

void BM_FullFrameGraph(benchmark::State& state)
{
    std::unique_ptr<BusyGeneralPool> generalPool;
    if (state.range(0) == 1) {
        generalPool = std::make_unique<BusyGeneralPool>();
        if (!generalPool->IsStarted()) {
            state.SkipWithError("general pool could not be started");
            return;
        }
    }
    ClearFrameStepRegistrations();
    GameLoop loop;
    if (!loop.BuildWorldSystems(nullptr, 8)) {
        state.SkipWithError("world could not be built");
        return;
    }
    // Run up to the running state so no start-up pass runs inside the measurement.
    DeltaTimer timer;
    timer.Start();
    for (int i = 0; i < 16; ++i) {
        loop.Update(timer);
        loop.SubmitRendererFrameJob();
    }
    for (auto _ : state) {
        loop.Update(timer);
        loop.SubmitRendererFrameJob();
    }
    loop.Shutdown();
}
BENCHMARK(BM_FullFrameGraph)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

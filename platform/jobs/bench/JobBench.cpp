// Job pool throughput side by side with oneTBB's task_group on the same machine and run:
// a fan-out of 10,000 tiny independent jobs and a chain of 1,000 dependent jobs, 8 workers each.
// Every benchmark runs idle and under load: the load mode (last argument 1) starts busy threads,
// one fewer than the logical processors, for the length of the benchmark, for ours and for
// oneTBB alike, so that workers outnumber the free processors the way they do when the game's
// pools and other programs share the machine.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "host/thread/HostThread.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

constexpr uint32_t kWorkers = 8;
constexpr int kFanOut = 10000;
constexpr int kChain = 1000;

// A few dozen cycles of work that the compiler cannot drop.
inline void TinyWork(uint32_t* slot) {
    uint32_t x = *slot;
    for (int i = 0; i < 16; ++i) {
        x = x * 1664525u + 1013904223u;
    }
    *slot = x;
}

struct Slots {
    std::vector<uint32_t> values;
    explicit Slots(int count) : values(static_cast<size_t>(count) * 16, 1) {}  // one cache line each
    uint32_t* At(int i) { return &values[static_cast<size_t>(i) * 16]; }
};

// Busy threads that compete with the workers for the processors while a benchmark runs; none
// when `enabled` is false.
class BusyLoad {
public:
    explicit BusyLoad(bool enabled) {
        if (!enabled) {
            return;
        }
        const unsigned processors = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i + 1 < processors; ++i) {
            m_threads.emplace_back([this] {
                uint32_t x = 1;
                while (!m_stop.load(std::memory_order_relaxed)) {
                    for (int n = 0; n < 1024; ++n) {
                        x = x * 1664525u + 1013904223u;
                    }
                    m_sink.store(x, std::memory_order_relaxed);
                }
            });
        }
    }
    ~BusyLoad() {
        m_stop.store(true);
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_sink{0};
    std::vector<std::thread> m_threads;
};

// One pool for the whole program, like the game's general pool.
JobWorkerPool& Pool() {
    static JobWorkerPool* pool = [] {
        auto* p = new JobWorkerPool();
        p->Start(host::kThreadPriorityNormal, kWorkers, 0);
        p->EnableWorkStealing();
        return p;
    }();
    return *pool;
}

tbb::task_arena& Arena() {
    // Eight worker threads plus a slot for the calling thread, which also runs tasks in wait().
    // oneTBB keeps its workers to one less than the processors unless told otherwise; on a
    // machine of eight it would run seven.
    static tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kWorkers + 1);
    static tbb::task_arena arena(kWorkers + 1, 1);
    return arena;
}

// Average time the producing thread spent handing out one job (Push, PushToWorker or its share
// of PushBatch), the figure that sets how fast one producer can feed the workers.
double PerJobNanoseconds(double seconds, benchmark::IterationCount iterations, int jobs) {
    return iterations == 0 ? 0.0 : seconds * 1e9 / (static_cast<double>(iterations) * jobs);
}

// Waits for a fan-out the way the pool tells it: each job's own done state, read in push order
// from where the last look stopped. A counter shared by every job would add a contended line to
// each job (one that oneTBB's row does not have on top of its own bookkeeping).
struct DoneScan {
    Job* const* jobs;
    int count;
    int next = 0;
    bool Pending() {
        while (next < count && jobs[next]->IsDone()) {
            ++next;
        }
        return next < count;
    }
};

// Arg 0 pushes the jobs one by one; arg 1 hands them out in one batch push. Second arg: load.
void BM_FanOut_JobWorkerPool(benchmark::State& state) {
    JobWorkerPool& pool = Pool();
    const bool batch = state.range(0) == 1;
    const BusyLoad load(state.range(1) == 1);
    Slots slots(kFanOut);
    std::vector<std::unique_ptr<CallbackJob>> jobs;
    std::vector<Job*> list;
    for (int i = 0; i < kFanOut; ++i) {
        uint32_t* slot = slots.At(i);
        jobs.push_back(std::make_unique<CallbackJob>(Callable<void()>::FromFunctor([slot] { TinyWork(slot); })));
        jobs.back()->SetStealable(true);
        list.push_back(jobs.back().get());
    }
    double pushSeconds = 0;
    for (auto _ : state) {
        const auto pushStart = std::chrono::steady_clock::now();
        if (batch) {
            for (auto& job : jobs) {
                job->Rearm();
            }
            pool.PushBatch(list.data(), static_cast<uint32_t>(list.size()));
        } else {
            for (auto& job : jobs) {
                job->Rearm();
                pool.Push(job.get());
            }
        }
        pushSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - pushStart).count();
        // The pushing thread helps like a waiting frame phase does.
        DoneScan scan{list.data(), kFanOut};
        DoneScan* waiting = &scan;
        pool.RunWhile(Callable<bool()>::FromFunctor([waiting] { return waiting->Pending(); }), true);
    }
    state.SetItemsProcessed(state.iterations() * kFanOut);
    state.counters["push_ns"] = PerJobNanoseconds(pushSeconds, state.iterations(), kFanOut);
}

// Arg: load.
void BM_FanOut_TbbTaskGroup(benchmark::State& state) {
    const BusyLoad load(state.range(0) == 1);
    Slots slots(kFanOut);
    for (auto _ : state) {
        Arena().execute([&] {
            tbb::task_group group;
            for (int i = 0; i < kFanOut; ++i) {
                uint32_t* slot = slots.At(i);
                group.run([slot] { TinyWork(slot); });
            }
            group.wait();
        });
    }
    state.SetItemsProcessed(state.iterations() * kFanOut);
}

// Each link waits for the one before it; arg 0 pushes each link to the least loaded worker,
// arg 1 keeps the whole chain on one worker, arg 2 spreads it with one batch push, arg 3 queues
// the links last to first on one worker (all but the first wait) and only then the first, so
// that the chain runs after the pushes, by hand-overs alone (run_ns: time per link after the
// last push). Second arg: load.
void BM_Chain_JobWorkerPool(benchmark::State& state) {
    JobWorkerPool& pool = Pool();
    const bool oneWorker = state.range(0) == 1;
    const bool batch = state.range(0) == 2;
    const bool reversed = state.range(0) == 3;
    const BusyLoad load(state.range(1) == 1);
    Slots slots(kChain);
    std::vector<std::unique_ptr<CallbackJob>> jobs;
    std::vector<Job*> list;
    for (int i = 0; i < kChain; ++i) {
        uint32_t* slot = slots.At(i);
        jobs.push_back(std::make_unique<CallbackJob>(Callable<void()>::FromFunctor([slot] { TinyWork(slot); })));
        if (i > 0) {
            jobs[i]->AddPrerequisite(jobs[i - 1].get());
        }
        // An idle worker may take the next link from the worker it was queued on.
        jobs[i]->SetStealable(true);
        list.push_back(jobs[i].get());
    }
    double pushSeconds = 0;
    double runSeconds = 0;
    for (auto _ : state) {
        for (auto& job : jobs) {
            job->Rearm();
        }
        const auto pushStart = std::chrono::steady_clock::now();
        if (reversed) {
            for (int i = kChain - 1; i >= 0; --i) {
                pool.PushToWorker(0, jobs[static_cast<size_t>(i)].get());
            }
        } else if (batch) {
            pool.PushBatch(list.data(), static_cast<uint32_t>(list.size()));
        } else {
            for (auto& job : jobs) {
                if (oneWorker) {
                    pool.PushToWorker(0, job.get());
                } else {
                    pool.Push(job.get());
                }
            }
        }
        const auto pushEnd = std::chrono::steady_clock::now();
        pushSeconds += std::chrono::duration<double>(pushEnd - pushStart).count();
        Job* last = jobs.back().get();
        pool.RunWhile(Callable<bool()>::FromFunctor([last] { return !last->IsDone(); }), true);
        runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - pushEnd).count();
    }
    state.SetItemsProcessed(state.iterations() * kChain);
    state.counters["push_ns"] = PerJobNanoseconds(pushSeconds, state.iterations(), kChain);
    state.counters["run_ns"] = PerJobNanoseconds(runSeconds, state.iterations(), kChain);
}

struct TbbChain {
    tbb::task_group* group;
    Slots* slots;
    void operator()(int i) const {
        TinyWork(slots->At(i));
        if (i + 1 < kChain) {
            const TbbChain next = *this;
            group->run([next, i] { next(i + 1); });
        }
    }
};

// Arg: load.
void BM_Chain_TbbTaskGroup(benchmark::State& state) {
    const BusyLoad load(state.range(0) == 1);
    Slots slots(kChain);
    for (auto _ : state) {
        Arena().execute([&] {
            tbb::task_group group;
            const TbbChain chain{&group, &slots};
            group.run([chain] { chain(0); });
            group.wait();
        });
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}

BENCHMARK(BM_FanOut_JobWorkerPool)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FanOut_TbbTaskGroup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Chain_JobWorkerPool)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Chain_TbbTaskGroup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

#pragma once
// How long an idle job worker polls for work before it sleeps, adapted to what polling has been
// worth, and whether the program's workers leave a processor free for one more to poll.
//
// Polling picks up work handed over within moments without a sleep and a wake-up (a system call
// on both sides), but a polling worker holds a processor that the workers with work, or other
// programs, may need. So:
// - each worker keeps a budget (IdleSpinBudget): a poll that found work doubles it (up to the
//   most), a poll that found nothing halves it (down to none: the worker then sleeps at once), a
//   poll that was interrupted because the thread lost its processor (the machine has more
//   runnable threads than processors) drops it to none, and a sleep that was ended soon, within
//   the most a poll lasts, raises it again (a poll would have caught that work);
// - the program's pools share one count of awake workers (AwakeWorkers: running jobs or polling,
//   not sleeping), and a worker polls only while that count, itself included, is at most the
//   logical processors: the pools together start more workers than there are processors, and
//   their idle workers must not crowd out the busy ones; while they do not outnumber the
//   processors, polling takes no processor a worker with work would have had.
// Thread-safety: a budget belongs to one worker thread; the count may change from any thread.
#include <atomic>
#include <cstdint>

class IdleSpinBudget {
public:
    // Job clock units of 100 ns.
    static constexpr int64_t kMostTicks = 300;
    static constexpr int64_t kLeastTicks = 20;
    // A gap of this many ticks between two looks at the clock while polling means the thread
    // was switched out.
    static constexpr int64_t kSwitchedOutTicks = 150;

    enum class Outcome : uint8_t {
        kFoundWork,
        kFoundNothing,
        kSwitchedOut,
    };

    // The window of the next poll; 0: sleep without polling.
    int64_t GetTicks() const { return m_ticks; }
    void AfterPoll(Outcome outcome);
    // A sleep that lasted `ticks` has just been ended by a wake-up.
    void AfterSleep(int64_t ticks);

private:
    int64_t m_ticks = kMostTicks;
};

class AwakeWorkers {
public:
    // `processors`: the most awake workers, a poller among them, at which polling still pays.
    explicit AwakeWorkers(uint32_t processors) : m_limit(processors == 0 ? 1 : processors) {}
    // The count every pool of the program shares.
    static AwakeWorkers& Shared();

    // A worker thread starts or has woken from its sleep; one goes to sleep or ends.
    void Add() { m_count.fetch_add(1, std::memory_order_relaxed); }
    void Remove() { m_count.fetch_sub(1, std::memory_order_relaxed); }
    // Whether an awake worker (counted) may poll. Read without a claim: the count changes only
    // when workers sleep or wake, so polls do not contend for its line.
    bool MayPoll() const { return m_count.load(std::memory_order_relaxed) <= m_limit; }
    uint32_t GetLimit() const { return m_limit; }
    uint32_t GetCount() const { return m_count.load(std::memory_order_relaxed); }

private:
    const uint32_t m_limit;
    std::atomic<uint32_t> m_count{0};
};

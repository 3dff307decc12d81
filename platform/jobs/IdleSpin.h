#pragma once
// How long an idle job worker polls for work before it sleeps, adapted to what polling has been
// worth, and how many workers of the whole program may poll at once.
//
// Polling picks up work handed over within moments without a sleep and a wake-up (a system call
// on both sides), but a polling worker holds a processor that the workers with work, or other
// programs, may need. So:
// - each worker keeps a budget (IdleSpinBudget): a poll that found work doubles it (up to the
//   most), a poll that found nothing halves it (down to none: the worker then sleeps at once), a
//   poll that was interrupted because the thread lost its processor (the machine has more
//   runnable threads than processors) drops it to none, and a sleep that was ended soon, within
//   the most a poll lasts, raises it again (a poll would have caught that work);
// - the program's pools share one count of polling workers (IdleSpinSlots), at most half the
//   logical processors (at least one): the pools together start more workers than there are
//   processors, and their idle workers must not crowd out the busy ones.
// Thread-safety: a budget belongs to one worker thread; the slots may be claimed from any thread.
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

class IdleSpinSlots {
public:
    explicit IdleSpinSlots(uint32_t limit) : m_limit(limit == 0 ? 1 : limit) {}
    // The slots every pool of the program shares.
    static IdleSpinSlots& Shared();

    // True when the caller may poll; it then releases the slot when it stops.
    bool TryClaim();
    void Release();
    uint32_t GetLimit() const { return m_limit; }
    uint32_t GetClaimed() const { return m_claimed.load(std::memory_order_relaxed); }

private:
    const uint32_t m_limit;
    std::atomic<uint32_t> m_claimed{0};
};

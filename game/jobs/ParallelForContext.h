#pragma once
// The work of one parallel loop. The code that runs the loop implements a context (and keeps a
// pool of them); a ParallelJob hands it to its shares, each of which claims items from the
// shared WorkCursor until none is left; Finished runs once after every share.
#include <atomic>
#include <cstdint>

class ParallelJob;

struct WorkCursor {
    void* items = nullptr;
    uint64_t count = 0;
    // On a cache line of its own: the shares' claims would otherwise take the line that holds
    // `items` and `count` away from every other share on each step.
    alignas(64) std::atomic<uint64_t> next{0};

    void Reset(void* newItems, uint64_t newCount)
    {
        items = newItems;
        count = newCount;
        next.store(0, std::memory_order_release);
    }
    // The first of up to `batch` unclaimed items (their end in `end`), or count when none is
    // left.
    uint64_t ClaimRange(uint64_t batch, uint64_t* end)
    {
        const uint64_t first = next.fetch_add(batch, std::memory_order_acq_rel);
        if (first >= count) {
            *end = count;
            return count;
        }
        *end = count - first < batch ? count : first + batch;
        return first;
    }
    // The next unclaimed item index, or count when none is left.
    uint64_t Claim()
    {
        const uint64_t i = next.fetch_add(1, std::memory_order_acq_rel);
        return i < count ? i : count;
    }
};

class ParallelForContext {
public:
    virtual ~ParallelForContext() = default;
    // Claims items from the cursor and runs each; the default claims one at a time.
    virtual void RunShare(WorkCursor& cursor)
    {
        for (uint64_t i = cursor.Claim(); i < cursor.count; i = cursor.Claim()) {
            RunItem(i);
        }
    }
    virtual void RunItem(uint64_t item) = 0;
    // After every share; the value is what ParallelJob::Run returns.
    virtual int32_t Finished(ParallelJob* job, uint32_t shareCount, uint32_t reserved) = 0;
};

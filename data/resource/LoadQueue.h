#pragma once
// LoadQueue: a bounded multi-producer, multi-consumer ring of Resource pointers, one per loader
// thread, holding up to 8192 resources. Every slot carries a sequence number, so a pusher or
// popper that is preempted halfway holds up only its own slot, never the others: loader
// threads that steal from one busy queue do not wait for each other. A full queue makes the
// pusher spin (pause, then yield); Pop answers null when the queue is empty.
#include <atomic>
#include <cstdint>
#include <memory>

class Resource;

class LoadQueue
{
public:
    static constexpr uint32_t kCapacity = 8192;

    LoadQueue();
    void Push(Resource* resource);
    Resource* Pop();
    bool IsEmpty() const;

private:
    struct Slot
    {
        std::atomic<uint64_t> sequence;
        Resource* resource;
    };
    alignas(64) std::atomic<uint64_t> m_write{0};
    alignas(64) std::atomic<uint64_t> m_read{0};
    std::unique_ptr<Slot[]> m_slots;
};

// Pause loop doubling up to 8 rounds, then a yield; `round` counts the calls.
void SpinPause(uint32_t& round);

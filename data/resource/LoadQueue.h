#pragma once
// LoadQueue: a bounded multi-producer, multi-consumer ring of Resource pointers, one per loader
// thread. 8193 slots, so 8192 usable. A slot is reserved by compare-exchange of the reserved
// index and published through the committed index in order; a full queue makes the pusher spin.
#include <atomic>
#include <cstdint>
#include <memory>

class Resource;

class LoadQueue
{
public:
    static constexpr uint32_t kCapacity = 8193;

    LoadQueue();
    void Push(Resource* resource);
    Resource* Pop();
    bool IsEmpty() const;

private:
    std::atomic<uint32_t> m_committedWrite{0};
    std::atomic<uint32_t> m_reservedWrite{0};
    std::atomic<uint32_t> m_reservedRead{0};
    std::atomic<uint32_t> m_committedRead{0};
    std::unique_ptr<std::atomic<Resource*>[]> m_slots;
};

// Pause loop doubling up to 8 rounds, then a yield; `round` counts the calls.
void SpinPause(uint32_t& round);

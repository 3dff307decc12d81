#pragma once
// WakeEventSet: one auto-reset wake flag per worker of a pool or thread group. The worker at index
// i sleeps on flag i; whoever hands it work sets that flag. Setting a flag nobody sleeps on costs
// one atomic exchange and no system call; a set flag stays set until its worker's next Wait.
#include <atomic>
#include <cstdint>

class WakeEventSet {
public:
    WakeEventSet() = default;
    ~WakeEventSet() { Destroy(); }
    WakeEventSet(const WakeEventSet&) = delete;
    WakeEventSet& operator=(const WakeEventSet&) = delete;

    // Creates `count` flags, not set; false when memory is lacking.
    bool Create(uint32_t count);
    // Releases the flags (no thread may wait on them any more).
    void Destroy();

    uint32_t Count() const { return m_count; }
    void Set(uint32_t index);
    // Returns once flag `index` is set, and clears it.
    void Wait(uint32_t index);

private:
    // One flag per cache line: workers sleep and wake without disturbing each other.
    struct alignas(64) Flag {
        std::atomic<uint32_t> value{0};
    };

    Flag* m_flags = nullptr;
    uint32_t m_count = 0;
};

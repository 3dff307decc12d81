#pragma once
// WakeEventSet: one auto-reset event per worker of a pool or thread group. The worker at index i
// sleeps on event i; whoever hands it work sets that event.
#include <cstdint>

namespace host {
class Event;
}

class WakeEventSet {
public:
    WakeEventSet() = default;
    ~WakeEventSet() { Destroy(); }
    WakeEventSet(const WakeEventSet&) = delete;
    WakeEventSet& operator=(const WakeEventSet&) = delete;

    // Creates `count` auto-reset events, not set; false when memory is lacking.
    bool Create(uint32_t count);
    // Closes the events in reverse order.
    void Destroy();

    uint32_t Count() const { return m_count; }
    void Set(uint32_t index);
    void Wait(uint32_t index);

private:
    host::Event* m_events = nullptr;
    uint32_t m_count = 0;
};

#include "platform/jobs/WakeEventSet.h"

#include <new>

#include "host/sync/Event.h"
#include "platform/jobs/JobMemory.h"

bool WakeEventSet::Create(uint32_t count) {
    Destroy();
    if (count == 0) {
        return true;
    }
    void* memory = AllocateJobMemory(sizeof(host::Event) * count, alignof(host::Event));
    if (memory == nullptr) {
        return false;
    }
    m_events = static_cast<host::Event*>(memory);
    for (uint32_t i = 0; i < count; ++i) {
        ::new (&m_events[i]) host::Event(false, false);
    }
    m_count = count;
    return true;
}

void WakeEventSet::Destroy() {
    if (m_events == nullptr) {
        return;
    }
    for (uint32_t i = m_count; i > 0; --i) {
        m_events[i - 1].~Event();
    }
    FreeJobMemory(m_events, sizeof(host::Event) * m_count, alignof(host::Event));
    m_events = nullptr;
    m_count = 0;
}

void WakeEventSet::Set(uint32_t index) { m_events[index].Set(); }

void WakeEventSet::Wait(uint32_t index) { m_events[index].Wait(); }

#include "host/sync/SlimReaderWriterLock.h"

namespace host {

namespace {
constexpr int kSpins = 64;
inline void Pause() { __builtin_ia32_pause(); }
}  // namespace

void SlimReaderWriterLock::LockExclusiveSlow()
{
    for (;;) {
        for (int i = 0; i < kSpins; ++i) {
            uint32_t expected = 0;
            if (m_state.load(std::memory_order_relaxed) == 0 &&
                m_state.compare_exchange_weak(expected, kWriter, std::memory_order_acquire))
                return;
            Pause();
        }
        uint32_t seen = m_state.load(std::memory_order_relaxed);
        if (seen != 0)
            m_state.wait(seen, std::memory_order_relaxed);
    }
}

void SlimReaderWriterLock::LockSharedSlow()
{
    for (;;) {
        for (int i = 0; i < kSpins; ++i) {
            uint32_t s = m_state.load(std::memory_order_relaxed);
            if (!(s & kWriter) && m_state.compare_exchange_weak(s, s + 1, std::memory_order_acquire))
                return;
            Pause();
        }
        uint32_t seen = m_state.load(std::memory_order_relaxed);
        if (seen & kWriter)
            m_state.wait(seen, std::memory_order_relaxed);
    }
}

}  // namespace host

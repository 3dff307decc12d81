#pragma once
// Thread: every platform thread of the program. A subclass implements Run; Start creates the
// thread suspended, gives it its priority and affinity and resumes it. Run polls the stop flag
// and returns when asked; the finished event is set after Run returns. The destructor joins by
// polling the exit code, so the owner stops the thread (RequestStop + a wake-up of whatever Run
// waits on) before destroying it. Owned by whoever created it; not copyable.
#include <atomic>
#include <cstdint>

#include "host/sync/Event.h"

namespace host {
struct NativeThread;
}

// Default stack when Start is given 0.
constexpr uint64_t kDefaultThreadStackSize = 0x40000;

class Thread {
public:
    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void Run() = 0;

    // False when already started or when the system refuses the thread. Priority uses the
    // host's levels (host::kThreadPriority...); an affinity mask without any processor of the
    // detected sets leaves the affinity as the system set it.
    bool Start(int32_t priority, uint64_t affinityMask, uint64_t stackSize);
    // mask AND the processor set's mask becomes the affinity when it is not 0.
    void SetAffinity(uint64_t mask, uint32_t processorSet);

    void RequestStop() { m_stop.store(1, std::memory_order_release); }
    bool IsStopRequested() const { return m_stop.load(std::memory_order_acquire) != 0; }
    // Waits until Run has returned (time-out in milliseconds; default without limit).
    bool WaitFinished(uint32_t timeoutMs = host::kWaitForever) { return m_finished.Wait(timeoutMs); }
    bool IsStarted() const { return m_handle != nullptr; }
    bool IsFinished() const { return m_finished.IsSet(); }
    uint32_t GetId() const { return m_id; }
    host::NativeThread* GetHandle() const { return m_handle; }

private:
    static uint32_t Entry(void* argument);

    host::NativeThread* m_handle = nullptr;
    uint32_t m_id = 0;
    std::atomic<uint64_t> m_stop{0};
    host::Event m_finished{true, false};
};

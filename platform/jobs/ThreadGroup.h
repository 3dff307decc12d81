#pragma once
// ThreadGroup: a small pool of GroupThreads that sleep on one wake event each and run a command
// broadcast to all of them (used by the resource manager, the storage system and the physics
// integration). GroupThread is the thread object of such a group: after each wake-up it runs the
// pending command, if any, then its subclass's Execute.
// Ownership: the group owns its threads (created by the caller's factory, destroyed through
// their Destroy) and the wake events. Start, Stop, Broadcast and ResetAffinity belong to the
// owner's thread.
#include <atomic>
#include <cstdint>

#include "host/sync/CriticalSection.h"
#include "platform/jobs/Callable.h"
#include "platform/jobs/Thread.h"
#include "platform/jobs/WakeEventSet.h"

class GroupThread : public Thread {
public:
    using Command = Callable<void(uint32_t)>;

    GroupThread(WakeEventSet* wakeEvents, uint32_t index) : m_wakeEvents(wakeEvents), m_index(index) {}
    ~GroupThread() override = default;

    void Run() override;
    // The subclass's work after each wake-up.
    virtual void Execute() = 0;
    // Destroys an object the group's factory made (plain delete unless the subclass says otherwise).
    virtual void Destroy() { delete this; }

    uint32_t GetIndex() const { return m_index; }
    bool IsWaiting() const { return m_waiting.load(std::memory_order_acquire) != 0; }
    bool HasCommand() const { return m_commandSet.load(std::memory_order_acquire); }
    // Only while the thread waits (ThreadGroup::Broadcast makes sure of that).
    void SetCommand(const Command& command)
    {
        m_command = command;
        m_commandSet.store(!command.IsEmpty(), std::memory_order_release);
    }

protected:
    host::CriticalSection m_lock;  // for subclasses

private:
    WakeEventSet* m_wakeEvents;
    uint32_t m_index;
    std::atomic<uint32_t> m_waiting{0};
    Command m_command;
    std::atomic<bool> m_commandSet{false};
};

class ThreadGroup {
public:
    using Factory = Callable<GroupThread*(uint32_t index, WakeEventSet* wakeEvents)>;
    static constexpr uint32_t kDefaultCap = 32;

    ThreadGroup() = default;
    ~ThreadGroup() { Stop(); }
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;

    // Logical processors - 2 threads (1 with fewer than 3), at most cap (0: 32). Tears down what
    // it made and returns false on any failure.
    bool Start(Factory factory, int32_t priority, uint32_t cap);
    // Stops every thread (stop flag, wake, wait), destroys them and closes the events.
    void Stop();
    // Runs `command` once on every thread, waiting until each has taken it.
    void Broadcast(const GroupThread::Command& command);
    // Every thread back on all processors.
    void ResetAffinity();
    // Wakes the threads whose bits are set (bit i: thread i) to run their Execute; any thread.
    void WakeThreads(uint64_t mask);

    uint32_t GetThreadCount() const { return m_count; }
    GroupThread* GetThread(uint32_t index) const { return index < m_count ? m_threads[index] : nullptr; }

    // The thread count for a machine of `logicalProcessors` and a cap (0: 32).
    static uint32_t ThreadCountFor(uint32_t logicalProcessors, uint32_t cap);

private:
    bool AllWaiting() const;

    GroupThread** m_threads = nullptr;
    uint32_t m_count = 0;
    WakeEventSet m_wakeEvents;
};

#pragma once
// PadWorker: one of the pad driver's threads (hot-plug, reader, writer). Its stop is
// cooperative: the driver asks it to stop, wakes what it waits on and joins it; a worker is
// never ended from outside, so it cannot die holding one of the driver's locks.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/jobs/Thread.h"

class PadWorker final : public Thread {
public:
    explicit PadWorker(std::function<void(PadWorker&)> body) : m_body(std::move(body)) {}
    ~PadWorker() override
    {
        Stop();
    }
    void Run() override { m_body(*this); }
    // Wakes a sleep of the worker; the worker checks IsStopRequested after it.
    void Wake()
    {
        std::lock_guard<std::mutex> lock(m_sleepLock);
        m_sleepWake.notify_all();
    }
    // Sleeps up to `milliseconds`; a stop request ends it early.
    void Sleep(uint32_t milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_sleepLock);
        m_sleepWake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return IsStopRequested(); });
    }
    // Asks the worker to stop and waits until it has.
    void Stop()
    {
        RequestStop();
        Wake();
        if (IsStarted())
            WaitFinished();
    }

private:
    std::function<void(PadWorker&)> m_body;
    std::mutex m_sleepLock;
    std::condition_variable m_sleepWake;
};

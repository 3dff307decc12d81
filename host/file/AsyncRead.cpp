#include "host/file/AsyncRead.h"

#include "host/file/FileError.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace host {

namespace {

// One I/O thread for the process, started on first use and joined at exit.
class IoThread {
public:
    static IoThread& Instance()
    {
        static IoThread thread;
        return thread;
    }

    void Push(AsyncRead* request)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
            m_queue.push_back(request);
        }
        m_wake.notify_one();
    }

    void WaitFor(AsyncRead* request)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_done.wait(guard, [&] { return request->state.load(std::memory_order_acquire) == 2; });
    }

    ~IoThread()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) return;  // stopping with nothing left
            AsyncRead* request = m_queue.front();
            m_queue.pop_front();
            guard.unlock();
            size_t got = 0;
            const bool ok = ReadFileAt(request->file, request->buffer, request->size, request->offset, &got);
            request->error = ok ? kErrorNone : GetLastFileError();
            request->transferred = got;
            guard.lock();
            request->state.store(2, std::memory_order_release);
            m_done.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<AsyncRead*> m_queue;
    std::thread m_thread;
    bool m_stop = false;
};

}  // namespace

bool StartAsyncRead(AsyncRead* request)
{
    if (request == nullptr || request->file == kInvalidFile) {
        SetLastFileError(request == nullptr ? kErrorInvalidParameter : kErrorInvalidHandle);
        return false;
    }
    if (request->buffer == nullptr && request->size != 0) {
        SetLastFileError(kErrorInvalidParameter);
        return false;
    }
    uint32_t expected = request->state.load(std::memory_order_acquire);
    if (expected == 1 || !request->state.compare_exchange_strong(expected, 1)) {
        SetLastFileError(kErrorInvalidParameter);  // already in flight
        return false;
    }
    request->error = 0;
    request->transferred = 0;
    IoThread::Instance().Push(request);
    SetLastFileError(kErrorIoPending);
    return false;
}

bool GetAsyncReadResult(AsyncRead* request, size_t* transferred, bool wait)
{
    if (transferred) *transferred = 0;
    if (request == nullptr) {
        SetLastFileError(kErrorInvalidParameter);
        return false;
    }
    uint32_t state = request->state.load(std::memory_order_acquire);
    if (state == 0) {
        SetLastFileError(kErrorInvalidParameter);
        return false;
    }
    if (state == 1) {
        if (!wait) {
            SetLastFileError(kErrorIoIncomplete);
            return false;
        }
        IoThread::Instance().WaitFor(request);
    }
    if (transferred) *transferred = request->transferred;
    if (request->error != kErrorNone) {
        SetLastFileError(request->error);
        return false;
    }
    return true;
}

}  // namespace host

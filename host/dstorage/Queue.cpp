#include "host/dstorage/Queue.h"

#include "host/dstorage/Factory.h"
#include "host/dstorage/StatusArray.h"
#include "host/sync/Event.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace host::dstorage {

Queue::Queue(Factory* factory, const QueueDesc& desc) : m_factory(factory), m_desc(desc)
{
    m_factory->AddRef();
    m_desc.name = nullptr;  // the caller's text need not outlive the call
}

Queue::~Queue() { m_factory->Release(); }

void Queue::OnLastRelease()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_scheduled && m_submitted.empty(); });
    }
    delete this;
}

void Queue::Push(const Entry& entry)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pending.push_back(entry);
    if (m_desc.capacity != 0 && m_pending.size() >= m_desc.capacity) SubmitLocked(lock);
}

void Queue::EnqueueRequest(const Request& request)
{
    Entry entry;
    entry.kind = Entry::kRequest;
    entry.request = request;
    Push(entry);
}

void Queue::EnqueueStatus(StatusArray* statusArray, uint32_t index)
{
    if (statusArray == nullptr) return;
    statusArray->MarkPending(index);
    statusArray->AddRef();
    Entry entry;
    entry.kind = Entry::kStatus;
    entry.status = statusArray;
    entry.index = index;
    Push(entry);
}

void Queue::EnqueueSetEvent(host::Event* event)
{
    if (event == nullptr) return;
    Entry entry;
    entry.kind = Entry::kEvent;
    entry.event = event;
    Push(entry);
}

void Queue::Submit()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    SubmitLocked(lock);
}

void Queue::SubmitLocked(std::unique_lock<std::mutex>& lock)
{
    if (m_pending.empty()) return;
    m_submitted.insert(m_submitted.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    if (m_scheduled) return;
    m_scheduled = true;
    lock.unlock();
    m_factory->Schedule(this);
    lock.lock();
}

uint32_t Queue::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint32_t>(m_pending.size());
}

HResult Queue::RetrieveFirstFailure()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const HResult failure = m_firstFailure;
    m_firstFailure = kOk;
    return failure;
}

uint64_t Queue::CompletedRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_completed;
}

void Queue::RunRequests(const Entry* entries, size_t count, HResult* results)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1))
            results[k] = m_factory->Execute(entries[k].request, m_desc);
    };
    const size_t helpers = std::min<size_t>(count, kParallelRequests) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t h = 0; h < helpers; ++h) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
}

bool Queue::RunSubmitted()
{
    std::vector<Entry> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_submitted);
    }
    HResult sinceMark = kOk;  // first failure since the last status write or event set
    for (size_t i = 0; i < batch.size(); ++i) {
        Entry& entry = batch[i];
        switch (entry.kind) {
        case Entry::kRequest: {
            // Requests up to the next status write or event set finish in any order: run them
            // side by side, then take the first failure in enqueue order.
            size_t end = i;
            while (end < batch.size() && batch[end].kind == Entry::kRequest) ++end;
            std::vector<HResult> results(end - i, kOk);
            RunRequests(&batch[i], end - i, results.data());
            std::lock_guard<std::mutex> lock(m_mutex);
            for (HResult r : results) {
                ++m_completed;
                if (!host::gpu::Failed(r)) continue;
                if (!host::gpu::Failed(sinceMark)) sinceMark = r;
                if (!host::gpu::Failed(m_firstFailure)) m_firstFailure = r;
            }
            i = end - 1;
            break;
        }
        case Entry::kStatus:
            entry.status->Complete(entry.index, sinceMark);
            entry.status->Release();
            sinceMark = kOk;
            break;
        case Entry::kEvent:
            entry.event->Set();
            sinceMark = kOk;
            break;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_submitted.empty()) return true;  // more came meanwhile: stay scheduled
    m_scheduled = false;
    m_idle.notify_all();
    return false;  // the queue may be gone once the lock is let go
}

}  // namespace host::dstorage

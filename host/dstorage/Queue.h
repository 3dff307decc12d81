#pragma once
// Queue: a storage queue. Requests, status writes and event sets are enqueued and then submitted
// as one batch; the factory's workers run the batches of one queue in order (queues run side by
// side). A status write or event set completes once every request enqueued before it on this
// queue has finished; a status slot receives the first failure among the requests since the
// previous status write or event set. Requests between two such marks run side by side.
//
// Enqueue and Submit may be called from any thread. When the pending entries reach the queue's
// capacity the queue submits them itself. The last Release waits for submitted work to finish.
#include "host/dstorage/RefCounted.h"
#include "host/dstorage/StorageApi.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host {
class Event;
}

namespace host::dstorage {

class Factory;
class StatusArray;

class Queue : public RefCounted {
public:
    Queue(Factory* factory, const QueueDesc& desc);

    void EnqueueRequest(const Request& request);
    void EnqueueStatus(StatusArray* statusArray, uint32_t index);
    void EnqueueSetEvent(host::Event* event);
    void Submit();

    const QueueDesc& Desc() const { return m_desc; }
    uint32_t PendingCount() const;
    // The first failure any request of this queue met since the last question (kOk when none).
    HResult RetrieveFirstFailure();
    // Requests executed so far (for tests and reports).
    uint64_t CompletedRequests() const;

    // The factory worker's side: runs every submitted entry. True when more was submitted
    // meanwhile (the queue stays scheduled); false when it left the schedule (do not touch it).
    bool RunSubmitted();

private:
    struct Entry {
        enum Kind : uint8_t { kRequest, kStatus, kEvent } kind = kRequest;
        Request request;
        StatusArray* status = nullptr;
        uint32_t index = 0;
        host::Event* event = nullptr;
    };
    ~Queue() override;
    void OnLastRelease() override;
    void Push(const Entry& entry);
    // Executes `count` requests on this thread and up to kParallelRequests - 1 helpers.
    void RunRequests(const Entry* entries, size_t count, HResult* results);
    static constexpr size_t kParallelRequests = 4;
    void SubmitLocked(std::unique_lock<std::mutex>& lock);

    Factory* m_factory;
    QueueDesc m_desc;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<Entry> m_pending;
    std::vector<Entry> m_submitted;
    bool m_scheduled = false;  // in the factory's ready list or running
    HResult m_firstFailure = kOk;
    uint64_t m_completed = 0;
};

}  // namespace host::dstorage

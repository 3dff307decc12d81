#pragma once
// StatusArray: result slots the queues write when the requests enqueued before a status entry
// have finished. A slot reads kPending from the moment a status write is enqueued for it until
// the queue reaches it; then it holds kOk or the first failure among those requests.
// Thread-safe: slots are atomics.
#include "host/dstorage/RefCounted.h"
#include "host/dstorage/StorageApi.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace host::dstorage {

class StatusArray : public RefCounted {
public:
    StatusArray(uint32_t capacity, const char* name);

    uint32_t Capacity() const { return m_capacity; }
    const std::string& Name() const { return m_name; }
    bool IsComplete(uint32_t index) const { return GetHResult(index) != kPending; }
    // kPending while the status write has not been reached; kInvalidArg for an index beyond it.
    HResult GetHResult(uint32_t index) const;

    // The queue's side.
    void MarkPending(uint32_t index);
    void Complete(uint32_t index, HResult result);

private:
    uint32_t m_capacity;
    std::string m_name;
    std::unique_ptr<std::atomic<HResult>[]> m_slots;
};

}  // namespace host::dstorage

#pragma once
// CustomDecompressionQueue: where the device hands compressed data it does not decode itself (the
// program's own formats always, GDeflate too when built-in CPU decompression is off) to the
// program. The program waits on GetEvent, fetches requests with GetRequests and answers each with
// SetRequestResults; the device worker that posted a request waits for its answer.
//
// Owned by the factory; GetCustomDecompressionQueue hands out a reference and Release gives it
// back. While nobody holds one, posted requests are answered with kFail at once (nothing would
// ever serve them). Thread-safe.
#include "host/dstorage/StorageApi.h"
#include "host/sync/Event.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace host::dstorage {

class CustomDecompressionQueue {
public:
    CustomDecompressionQueue() = default;
    ~CustomDecompressionQueue();

    // Auto-reset; set whenever a request is posted.
    host::Event* GetEvent() { return &m_event; }
    // Up to `maxRequests` waiting requests whose format the selection flags ask for.
    HResult GetRequests(uint32_t selection, uint32_t maxRequests, CustomRequest* out, uint32_t* count);
    // Answers requests by id; unknown ids are ignored.
    HResult SetRequestResults(uint32_t count, const CustomResult* results);
    uint32_t Release();

    // The device's side.
    void AddClient();
    // Posts one request and waits for its answer.
    HResult Decompress(const CustomRequest& request);
    bool IsServed() const;

private:
    struct Pending {
        CustomRequest request;
        bool handedOut = false;
        bool answered = false;
        HResult result = kPending;
    };
    static bool Selected(uint32_t selection, uint8_t format);
    void FailAllLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    std::deque<Pending*> m_pending;  // posted, not yet answered (owned by the posting worker)
    host::Event m_event{false, false};
    uint64_t m_nextId = 1;
    uint32_t m_clients = 0;
};

}  // namespace host::dstorage

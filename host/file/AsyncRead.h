#pragma once
// Overlapped reads: a read request is queued to the host's I/O thread, which completes it with
// pread; the caller polls or waits for its result. The request must stay alive and unchanged
// until it has completed (GetAsyncReadResult answered true).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/file/File.h"

namespace host {

struct AsyncRead {
    FileHandle file = kInvalidFile;
    void* buffer = nullptr;
    size_t size = 0;
    uint64_t offset = 0;

    // Written by the I/O thread; read through GetAsyncReadResult.
    std::atomic<uint32_t> state{0};  // 0 idle, 1 queued, 2 complete
    uint32_t error = 0;
    size_t transferred = 0;
};

// Queues the read. Answers false with GetLastFileError() == kErrorIoPending when queued (the
// normal case), false with another error when the request is refused.
bool StartAsyncRead(AsyncRead* request);

// True when the read has completed: *transferred holds the bytes read, and the answer is
// false with the read's error when it failed. Without `wait`, a read still in flight answers
// false with kErrorIoIncomplete.
bool GetAsyncReadResult(AsyncRead* request, size_t* transferred, bool wait);

}  // namespace host

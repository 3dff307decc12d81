#pragma once
// PendingReadbacks: one render worker's read-back requests between their packet and their
// callback, in FIFO order. Translating a read-back packet makes the capture (a buffer, an image
// through the settings' encoder, or DDS texels), records the GPU copy through the command
// context and queues the request (state 1). After each translated share, Complete moves
// recorded requests to submitted (2), hands those whose data the GPU has written to the
// background job pool (3: the file job reads the data into the capture and writes the file), and
// from the head of the queue calls back each one whose job has finished. A request that cannot be
// captured or recorded is called back at once. Released at shutdown: running jobs are waited
// for, and nothing is called back. Used by its worker only (the jobs touch only their request).
#include "gpu/ReadbackCallback.h"
#include "gpu/ReadbackRecord.h"
#include "gpu/capture/ReadbackCapture.h"
#include "platform/jobs/CallableJobs.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class CommandContext;
class JobWorkerPool;
struct ScreenshotOverlay;

class PendingReadbacks {
public:
    // What a request goes through: 1 recorded, 2 submitted, 3 data written and file job queued.
    struct Pending {
        uint32_t state = 1;
        std::unique_ptr<ReadbackCapture> capture;
        ReadbackRecord record;
        EventJob job;
        ReadbackCallback callback;
        std::string path;
        std::atomic<bool> finished{false};
        bool onPool = false;
        Result result = 0;
        // The file job's body: reads the written data into the capture and writes the file.
        void WriteFile();
    };

    PendingReadbacks() = default;
    ~PendingReadbacks() { Release(); }
    PendingReadbacks(const PendingReadbacks&) = delete;
    PendingReadbacks& operator=(const PendingReadbacks&) = delete;

    // The overlay screenshots blend in (null: none) and the pool the file jobs run on (null:
    // they run at once on the worker).
    void SetEnvironment(const ScreenshotOverlay* overlay, JobWorkerPool* pool)
    {
        m_overlay = overlay;
        m_pool = pool;
    }
    // A packet of type 27, 28 or 29.
    void Translate(CommandContext& context, const void* packet);
    // After each translated share.
    void Complete();
    // Waits for running file jobs (1 ms sleeps) and drops every request without calling back.
    void Release();
    size_t Count() const { return m_queue.size(); }

private:
    // Makes the capture of the packet's resource; answers the failure code (0 on success).
    Result MakeCapture(const void* packet, uint32_t type, Pending& pending) const;

    std::deque<std::unique_ptr<Pending>> m_queue;
    const ScreenshotOverlay* m_overlay = nullptr;
    JobWorkerPool* m_pool = nullptr;
};

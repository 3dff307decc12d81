#pragma once
// RenderTask: one task of the GPU particle pool as a job of the render task dispatcher. Its state
// word carries bit 31 (new work posted and not yet picked up), bit 30 (the direction) and the
// phase in bits 0-29. A run calls the pool's task entry once: an answer of 0 completes the job;
// any other answer hands the job back to its worker to run again, and 44 parks it until new work
// is posted. Owned by the dispatcher; posted from the dispatcher's thread, run on pool workers.
#include <atomic>
#include <cstdint>

#include "platform/jobs/Job.h"

class RenderTaskDispatcher;

class RenderTask : public Job {
public:
    static constexpr uint32_t kNewWork = 0x80000000u;
    static constexpr uint32_t kDirection = 0x40000000u;
    static constexpr uint32_t kPhaseMask = 0x3FFFFFFFu;

    void Setup(RenderTaskDispatcher* dispatcher, uint32_t index);
    void Run() override;
    bool IsReady() const override;

    // Posts (phase, direction): a new phase sets bit 31 and wakes a parked task; the same phase
    // only changes the direction bit.
    void Post(uint32_t phase, bool direction);
    // Runs the task entry on the calling thread until it answers 0 (helping `pool` meanwhile).
    void RunInline();
    uint32_t GetStateWord() const { return m_state.load(std::memory_order_acquire); }
    bool IsParked() const { return m_parked.load(std::memory_order_acquire) != 0; }
    bool GetRetry() const { return m_retry != 0; }
    uint32_t GetIndex() const { return m_index; }

private:
    // One call of the entry with the posted state (bit 31 taken); answers the entry's answer.
    int32_t CallEntry();
    // Queues the idle job on its worker again and wakes it.
    void Requeue();

    RenderTaskDispatcher* m_dispatcher = nullptr;
    uint32_t m_index = 0;
    std::atomic<uint32_t> m_state{0};
    std::atomic<uint8_t> m_parked{0};
    uint8_t m_retry = 0;
};

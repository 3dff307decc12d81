#pragma once
// StreamingTable: the renderer's streamed resources and their memory budgets. So far the least
// the renderer needs: the six budgets of the start-up settings (three of them atomic, charged by
// the texture streaming's budget callback), its 16 request jobs, and frame steps that do nothing
// until the streaming code fills them in place. Owned by the Renderer; the budgets from any
// thread, the rest on the main thread.
#include <atomic>
#include <cstdint>

#include "platform/jobs/CallableJobs.h"

class StreamingTable {
public:
    static constexpr uint32_t kBudgets = 6;
    static constexpr uint32_t kJobs = 16;

    bool Initialize(const uint64_t budgets[kBudgets]);
    void FrameStep() {}
    void EndOfVisibility() {}
    // Waits for the request jobs.
    void Shutdown();

    // Charges `bytes` to a budget: kind below 2 the first, else the second or the third by
    // `second`; true while the budget stays positive.
    bool ChargeBudget(uint32_t kind, bool second, int64_t bytes);
    int64_t GetBudget(uint32_t index) const { return index < 3 ? m_atomicBudgets[index].load() : 0; }
    uint64_t GetSetting(uint32_t index) const { return index < kBudgets ? m_settings[index] : 0; }
    ByteArgumentJob& Job(uint32_t index) { return m_jobs[index % kJobs]; }

private:
    uint64_t m_settings[kBudgets] = {};
    std::atomic<int64_t> m_atomicBudgets[3] = {};
    ByteArgumentJob m_jobs[kJobs];
};

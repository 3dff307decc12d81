#include "render/core/StreamingTable.h"

bool StreamingTable::Initialize(const uint64_t budgets[kBudgets])
{
    for (uint32_t i = 0; i < kBudgets; ++i)
        m_settings[i] = budgets[i];
    for (uint32_t i = 0; i < 3; ++i)
        m_atomicBudgets[i].store(static_cast<int64_t>(budgets[i]), std::memory_order_relaxed);
    return true;
}

void StreamingTable::Shutdown()
{
    for (ByteArgumentJob& job : m_jobs)
        if (job.GetState() == kJobQueued)
            job.Wait();
}

bool StreamingTable::ChargeBudget(uint32_t kind, bool second, int64_t bytes)
{
    std::atomic<int64_t>& budget = m_atomicBudgets[kind < 2 ? 0 : (second ? 1 : 2)];
    return budget.fetch_sub(bytes, std::memory_order_acq_rel) - bytes > 0;
}

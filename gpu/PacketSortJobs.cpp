#include "gpu/PacketSortJobs.h"

#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"

void RecorderBindJob::Run()
{
    const uint32_t index = m_next.fetch_add(1, std::memory_order_acq_rel);
    // Start-up checked that the pool's workers and the main thread fit the recorders.
    if (index < m_recorderCount)
        GpuCommandList::BindToCurrentThread(m_recorders[index]);
    Complete();
}

void PacketSortJob::Run()
{
    m_recorder.SortEntries(m_slot);
    Complete();
}

void PacketMergeJob::MergeNow()
{
    m_merged = nullptr;
    m_mergedCount = 0;
    const uint32_t count = CountSortedEntries(m_slots, m_slotCount);
    if (count == 0)
        return;
    auto* output = reinterpret_cast<PacketEntry*>(m_memory.PlaceMergedList(count));
    if (output == nullptr)
        return;
    if (m_scratch.size() < count)
        m_scratch.resize(count);
    m_mergedCount = MergeSortedLists(m_slots, m_slotCount, output, m_scratch.data());
    m_merged = output;
}

void PacketMergeJob::Run()
{
    MergeNow();
    Complete();
}

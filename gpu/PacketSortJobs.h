#pragma once
// The jobs of the device's frame that run on the general job pool: binding a recorder to each
// pool worker at start-up, one sort job per recorder and the merge job that joins their sorted
// lists once all of them have published. Owned by the device, re-armed every frame.
#include "gpu/commands/GpuPacketMerge.h"
#include "platform/jobs/Job.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CommandMemory;
class GpuCommandList;

// Binds the next free recorder (from a shared counter) to the pool worker that runs it.
class RecorderBindJob final : public Job {
public:
    RecorderBindJob(GpuCommandList* const* recorders, uint32_t recorderCount, std::atomic<uint32_t>& next)
        : m_recorders(recorders), m_recorderCount(recorderCount), m_next(next)
    {
        SetStealable(false);
    }
    void Run() override;

private:
    GpuCommandList* const* m_recorders;
    uint32_t m_recorderCount;
    std::atomic<uint32_t>& m_next;
};

// Sorts one recorder's entries into its slot.
class PacketSortJob final : public Job {
public:
    PacketSortJob(GpuCommandList& recorder, SortedListSlot& slot) : m_recorder(recorder), m_slot(slot) {}
    void Run() override;

private:
    GpuCommandList& m_recorder;
    SortedListSlot& m_slot;
};

// Merges every slot into one list placed in the frame's command memory; without room there the
// frame's overflow flag is set and the list is empty.
class PacketMergeJob final : public Job {
public:
    PacketMergeJob(const SortedListSlot* slots, uint32_t slotCount, CommandMemory& memory)
        : m_slots(slots), m_slotCount(slotCount), m_memory(memory)
    {
    }
    void Run() override;
    // Merges on the calling thread (the frame without a job pool).
    void MergeNow();
    const PacketEntry* Merged() const { return m_merged; }
    uint32_t MergedCount() const { return m_mergedCount; }

private:
    const SortedListSlot* m_slots;
    uint32_t m_slotCount;
    CommandMemory& m_memory;
    const PacketEntry* m_merged = nullptr;
    uint32_t m_mergedCount = 0;
    std::vector<PacketEntry> m_scratch;  // grown to the largest frame, never shrunk
};

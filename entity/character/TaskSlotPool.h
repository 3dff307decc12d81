#pragma once
// TaskSlotPool<Task>: 32 slots in which tasks (AI tasks of the counter decisions and AI combat
// decisions) are built in place, a mask of the used slots and the list of active tasks in the
// order they were acquired. No lock: its owner uses it from one thread at a time.
#include <cstdint>
#include <new>
#include <utility>

template <class Task>
class TaskSlotPool {
public:
    static constexpr uint32_t kSlotCount = 32;

    TaskSlotPool() = default;
    ~TaskSlotPool() { ReleaseAll(); }
    TaskSlotPool(const TaskSlotPool&) = delete;
    TaskSlotPool& operator=(const TaskSlotPool&) = delete;

    // A task built in the first free slot and initialised with the arguments, appended to the
    // active list; null (nothing changed) when 32 tasks are active.
    template <class... Args>
    Task* Acquire(Args&&... args)
    {
        if (m_activeCount >= kSlotCount) {
            return nullptr;
        }
        uint32_t index = 0;
        while ((m_usedMask >> index) & 1u) {
            ++index;
        }
        m_usedMask |= 1u << index;
        Slot& slot = m_slots[index];
        slot.task = nullptr;
        slot.task = ::new (static_cast<void*>(slot.storage)) Task();
        slot.task->Initialize(std::forward<Args>(args)...);
        m_active[m_activeCount++] = slot.task;
        return slot.task;
    }

    // Destroys a task of this pool and frees its slot; false for any other pointer.
    bool Release(Task* task)
    {
        for (uint32_t index = 0; index < kSlotCount; ++index) {
            Slot& slot = m_slots[index];
            if (slot.task != nullptr && slot.task == task) {
                RemoveActive(task);
                slot.task->~Task();
                slot.task = nullptr;
                m_usedMask &= ~(1u << index);
                return true;
            }
        }
        return false;
    }
    void ReleaseAll()
    {
        while (m_activeCount != 0) {
            Release(m_active[m_activeCount - 1]);
        }
    }

    uint64_t GetActiveCount() const { return m_activeCount; }
    Task* GetActive(uint64_t i) const { return i < m_activeCount ? m_active[i] : nullptr; }
    uint32_t GetUsedMask() const { return m_usedMask; }

private:
    struct Slot {
        Task* task = nullptr;
        alignas(Task) unsigned char storage[sizeof(Task)];
    };

    void RemoveActive(Task* task)
    {
        for (uint64_t i = 0; i < m_activeCount; ++i) {
            if (m_active[i] == task) {
                for (uint64_t j = i + 1; j < m_activeCount; ++j) {
                    m_active[j - 1] = m_active[j];
                }
                m_active[--m_activeCount] = nullptr;
                return;
            }
        }
    }

    Slot m_slots[kSlotCount];
    uint32_t m_usedMask = 0;
    Task* m_active[kSlotCount] = {};
    uint64_t m_activeCount = 0;
};

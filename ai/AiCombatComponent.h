#pragma once
// AiCombatComponent (component type 33): the combat decisions of an AI character. Each frame its
// manager runs its pre-update and, with flag 0x400000, its serial task and decision-runner
// updates on the frame-phase thread, and its main update in parallel on the job workers; game
// events it raises during the parallel update wait in its queue until the serial step broadcasts
// them. It hears its character's engagement mode changes. Made by its manager's pool; the main
// update touches only its own component.
#include <cstdint>

#include "ai/AiTask.h"
#include "entity/character/CharacterModeListener.h"
#include "entity/character/TaskSlotPool.h"
#include "entity/core/Component.h"

class DeltaTimer;

class AiCombatComponent final : public TypedComponent<AiCombatComponent>, public CharacterModeListener {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr uint32_t kFlag40 = 0x40;
    static constexpr uint32_t kFlagAlerted = 0x4000;
    static constexpr uint32_t kFlagSerialUpdates = 0x400000;
    static constexpr uint32_t kMaxRunningTasks = 7;
    static constexpr uint32_t kMaxQueuedEvents = 8;

    // The frame steps, each with the frame time scaled for the component's entity.
    void PreUpdate(const DeltaTimer& timer);
    void MainUpdate(const DeltaTimer& timer);
    void SerialUpdate(const DeltaTimer& timer);
    // The activation step (before the entity activates).
    void OnActivation();

    // Queues a game event id for the serial step; false when the queue is full.
    bool QueueEvent(uint32_t eventId);
    uint32_t GetQueuedEventCount() const { return m_queuedCount; }
    uint32_t GetQueuedEvent(uint32_t i) const { return i < m_queuedCount ? m_queued[i] : 0; }
    void ClearQueuedEvents() { m_queuedCount = 0; }

    void OnModeChanged(uint32_t oldModeRow, uint32_t newModeRow) override;
    uint32_t GetModeRow() const { return m_modeRow; }

    // The combat decision the AI holds (0: none); a reset makes it decide anew.
    void ResetDecision() { decision = 0; }
    // The first running task of the kind, or null.
    AiTask* FindRunningTask(uint32_t kind) const
    {
        for (uint64_t i = 0; i < taskSlots.GetActiveCount(); ++i) {
            if (taskSlots.GetActive(i)->kind == kind) {
                return taskSlots.GetActive(i);
            }
        }
        return nullptr;
    }
    // Starts a task of data table 49 against the target entity in a free task slot (null when
    // all are taken).
    AiTask* StartTask(uint32_t taskRow, uint32_t targetEntityId) { return taskSlots.Acquire(taskRow, targetEntityId, 0u); }

    // The slots the running tasks are built in.
    TaskSlotPool<AiTask> taskSlots;

    uint32_t decision = 0;
    // Set while it holds an AI order; the kind of its current AI state (none: no state).
    bool holdsOrder = false;
    bool hasState = false;
    int32_t stateKind = 0;
    uint32_t flags = 0;
    // 1 drops the threat it keeps.
    uint32_t combatState = 0;
    // Seconds each step last saw (scaled for the entity).
    double preUpdateSeconds = 0.0;
    double mainUpdateSeconds = 0.0;
    double serialUpdateSeconds = 0.0;
    uint32_t activations = 0;

private:
    uint32_t m_queued[kMaxQueuedEvents] = {};
    uint32_t m_queuedCount = 0;
    uint32_t m_modeRow = 0;
};

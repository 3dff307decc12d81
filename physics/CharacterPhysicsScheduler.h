#pragma once
// CharacterPhysicsScheduler: runs the physics work of every character and model skeleton once per
// frame. Game code hands it the characters to update this frame (ScheduleCharacter, from any
// job worker); the frame steps of the animation and skeleton managers call its stage operations
// in a fixed order. So far each stage operation only records its number (the numbers of the
// scheduler's interface) so that the callers' order can be checked; the frame work itself comes
// with the character physics. Made by the CharacterPhysicsManager and reached through
// g_characterPhysicsScheduler. Stage operations on the thread of their frame phase.
#include <atomic>
#include <cstdint>
#include <vector>

#include "host/sync/CriticalSection.h"

class PhysicsCharacter;
class JobWorkerPool;

class CharacterPhysicsScheduler {
public:
    // Interface numbers of the operations, as recorded.
    enum Operation : uint8_t {
        kScheduleCharacter = 1,
        kStartOn = 4,
        kReleaseBatches = 5,
        kStartInstantiation = 6,
        kFinishInstantiation = 7,
        kHelpIndependent = 9,
        kWaitFrame = 10,
        kWaitChains = 11,
        kWaitPumps = 12,
        kPassTimeStep = 18,
        kEndFrame = 22,
        kAllowBatches = 23,
        kWaitBackgroundJobs = 24,
    };
    // The recorded stage calls are kept up to this many (then the record starts again).
    static constexpr uint32_t kMaxRecorded = 4096;

    static bool Create();
    static void Destroy();

    // Hands a character over for this frame; true when it was taken (null is refused).
    bool ScheduleCharacter(PhysicsCharacter* character);
    uint32_t GetScheduledCount() const { return m_scheduled.load(std::memory_order_relaxed); }

    void WaitBackgroundJobs() { Record(kWaitBackgroundJobs); }
    void PassTimeStep(float seconds);
    void StartOn(JobWorkerPool* pool);
    void AllowBatches() { Record(kAllowBatches); }
    void ReleaseBatches() { Record(kReleaseBatches); }
    void WaitChains() { Record(kWaitChains); }
    void WaitFrame() { Record(kWaitFrame); }
    void StartInstantiation() { Record(kStartInstantiation); }
    void FinishInstantiation() { Record(kFinishInstantiation); }
    void HelpIndependent() { Record(kHelpIndependent); }
    void WaitPumps() { Record(kWaitPumps); }
    // Closes the frame: the scheduled characters of the frame are forgotten.
    void EndFrame();

    // The recorded stage calls, oldest first; cleared by ClearRecord.
    std::vector<uint8_t> GetRecord() const;
    void ClearRecord();
    float GetLastTimeStep() const { return m_lastTimeStep; }
    JobWorkerPool* GetLastPool() const { return m_lastPool; }
    uint32_t GetFrameScheduledCount() const { return m_frameScheduled.load(std::memory_order_relaxed); }

private:
    CharacterPhysicsScheduler() = default;
    void Record(uint8_t operation);

    mutable host::CriticalSection m_lock;
    std::vector<uint8_t> m_record;
    std::atomic<uint32_t> m_scheduled{0};
    std::atomic<uint32_t> m_frameScheduled{0};
    float m_lastTimeStep = 0.0f;
    JobWorkerPool* m_lastPool = nullptr;
};

extern CharacterPhysicsScheduler* g_characterPhysicsScheduler;

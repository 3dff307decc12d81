#pragma once
// PhaseSequence: the steps of an object script, built from one row of data table 737 (at most 32
// steps). A step runs one phase of the owning script or starts and stops a task node of the
// script system's task table, and names the steps that follow it. The owner switches the sequence
// between four modes (0 stop, 1 and 2 start, 3 finish); a completed phase step hands over to its
// successors. Embedded in its script; main thread only.
#include <cstdint>

#include "story/ScriptPhaseSet.h"

class DataTable;
struct DataRow;

// What a phase sequence needs of its owning script.
struct PhaseSequenceOwner {
    static constexpr uint32_t kMaxRequests = 8;
    int32_t ownerId = 0;
    int32_t ownerSubId = 0;
    ScriptPhaseSet phases;
    uint32_t requests[kMaxRequests] = {};
    uint32_t requestCount = 0;
    // A request beyond the eighth is not added.
    void AddRequest(uint32_t request)
    {
        if (requestCount < kMaxRequests) {
            requests[requestCount++] = request;
        }
    }
};

class PhaseSequence {
public:
    static constexpr uint32_t kMaxSteps = 32;
    static constexpr uint32_t kTable = 737;
    static constexpr int32_t kPhaseStep = 0;
    static constexpr int32_t kValuedTask = 1;
    static constexpr int32_t kAlternativeTask = 2;

    struct Step {
        uint32_t successorCount = 0;
        int32_t successors[kMaxSteps] = {};
        int32_t index = 0;
        int32_t kind = kPhaseStep;
        int32_t id = 0;
        int32_t value = 0;  // phase steps: the phase state
    };

    // 1 when the row is missing or empty (no steps), else 0.
    int32_t Setup(PhaseSequenceOwner* owner, int32_t groupValue, uint32_t rowId);
    void Clear() { m_stepCount = 0; }
    void SetMode(int32_t mode, int32_t value);
    void StartAlternative(int32_t value);
    void FinishAll();
    bool AllPhasesReady();
    void Advance();

    uint32_t GetStepCount() const { return m_stepCount; }
    const Step& GetStep(uint32_t index) const { return m_steps[index]; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetGroupValue() const { return m_groupValue; }

private:
    void SetStepState(uint32_t index, int32_t state);
    void CompleteStep(uint32_t index);
    void StartTask(const Step& step, int32_t value);
    void StopTask(const Step& step);

    PhaseSequenceOwner* m_owner = nullptr;
    int32_t m_groupValue = 0;
    uint32_t m_stepCount = 0;
    Step m_steps[kMaxSteps];
    int32_t m_mode = 0;
};

#pragma once
// AiTask: one task an AI character runs (a counter move, a combat decision's step). Tasks are
// built in the slots of a TaskSlotPool with their fields cleared and initialised with the three
// values their starter gives; the AI decisions fill in their running. Main thread.
#include <cstdint>

class AiTask {
public:
    AiTask() = default;
    virtual ~AiTask() = default;

    void Initialize(uint32_t taskRow, uint32_t targetEntityId, uint32_t parameter)
    {
        m_taskRow = taskRow;
        m_targetEntityId = targetEntityId;
        m_parameter = parameter;
    }
    uint32_t GetTaskRow() const { return m_taskRow; }
    uint32_t GetTargetEntityId() const { return m_targetEntityId; }
    uint32_t GetParameter() const { return m_parameter; }

    // The task's kind (3: the task that says farewell when its character leaves battle) and the
    // farewell value the character's battle end writes into it.
    uint32_t kind = 0;
    uint32_t farewellValue = 0;

private:
    uint32_t m_taskRow = 0;
    uint32_t m_targetEntityId = 0;
    uint32_t m_parameter = 0;
};

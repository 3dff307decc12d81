#include "entity/scene/PhaseSequence.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "story/ScriptSystem.h"

namespace phase_sequence {

int32_t ReadInt(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

DataTable* FindPhaseTable()
{
    DataTableManager* manager = DataTableManager::Get();
    return manager != nullptr ? manager->FindTable(PhaseSequence::kTable) : nullptr;
}

ScriptTaskKey TaskKey(int32_t id, const PhaseSequenceOwner& owner)
{
    ScriptTaskKey key;
    key.words[0] = uint32_t(id);
    key.words[1] = uint32_t(owner.ownerId);
    key.words[2] = uint32_t(owner.ownerSubId);
    return key;
}

}  // namespace phase_sequence

using namespace phase_sequence;

int32_t PhaseSequence::Setup(PhaseSequenceOwner* owner, int32_t groupValue, uint32_t rowId)
{
    m_owner = owner;
    m_stepCount = 0;
    DataTable* table = rowId != 0 ? FindPhaseTable() : nullptr;
    const DataRow* row = table != nullptr ? table->FindRow(rowId) : nullptr;
    const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    if (data == nullptr) {
        return 1;
    }
    const DataRowList steps = row->GetList(8, 32, *table);
    const DataRowList starts = row->GetList(16, 8, *table);
    if (steps.IsEmpty()) {
        return 1;
    }
    m_groupValue = groupValue != 0 ? groupValue : ReadInt(data + 4);
    const uint8_t* tableEnd = table->Bytes() + table->ByteSize();
    m_stepCount = steps.count < kMaxSteps ? steps.count : kMaxSteps;
    for (uint32_t i = 0; i < m_stepCount; ++i) {
        const uint8_t* entry = steps.items + i * 32u;
        Step& step = m_steps[i];
        step = Step{};
        step.index = int32_t(i);
        const int32_t taskValue = ReadInt(entry + 20);
        const int32_t alternativeA = ReadInt(entry + 24);
        const int32_t alternativeB = ReadInt(entry + 28);
        if (taskValue >= 0) {
            step.kind = kValuedTask;
            step.id = ReadInt(entry + 16);
            step.value = taskValue;
        } else if (alternativeA != 0 || alternativeB != 0) {
            step.kind = kAlternativeTask;
            step.id = alternativeB != 0 ? alternativeB : alternativeA;
            step.value = alternativeB != 0 ? 1 : 2;
        } else {
            step.kind = kPhaseStep;
            step.id = ReadInt(entry);
        }
        // Successor indices: a list that reaches outside the table is not followed.
        const int64_t offset = ReadInt(entry + 8);
        const int32_t count = ReadInt(entry + 12);
        const uint32_t kept = count <= 0 ? 0u : (uint32_t(count) < kMaxSteps ? uint32_t(count) : kMaxSteps);
        const uint8_t* list = entry + offset;
        if (kept == 0 || list < table->Bytes() || list + kept * 4u > tableEnd) {
            continue;
        }
        for (uint32_t s = 0; s < kept; ++s) {
            step.successors[s] = ReadInt(list + s * 4u);
        }
        step.successorCount = kept;
    }
    for (uint32_t i = 0; i < starts.count; ++i) {
        const uint8_t* entry = starts.items + i * 8u;
        if (entry[4] != 0) {
            owner->AddRequest(2);
        } else if (entry[6] != 0) {
            owner->AddRequest(4);
        } else if (entry[5] != 0) {
            owner->AddRequest(3);
        }
    }
    return 0;
}

void PhaseSequence::StartTask(const Step& step, int32_t value)
{
    if (g_scriptSystem == nullptr || m_owner == nullptr) {
        return;
    }
    ScriptTaskRequest request;
    request.key = TaskKey(step.id, *m_owner);
    request.argument = uint64_t(uint32_t(value));
    g_scriptSystem->GetTaskTable().Start(request);
}

void PhaseSequence::StopTask(const Step& step)
{
    if (g_scriptSystem != nullptr && m_owner != nullptr) {
        g_scriptSystem->GetTaskTable().Stop(TaskKey(step.id, *m_owner), 0);
    }
}

void PhaseSequence::SetStepState(uint32_t index, int32_t state)
{
    if (index >= m_stepCount || m_steps[index].kind != kPhaseStep) {
        return;
    }
    Step& step = m_steps[index];
    const int32_t previous = step.value;
    if (previous == state) {
        return;
    }
    step.value = state;
    if (step.id == 0 || m_owner == nullptr) {
        return;
    }
    if (state == 0) {
        m_owner->phases.SetState(step.id, 0);
        m_owner->phases.Remove(step.id);
        return;
    }
    if (previous == 0) {
        m_owner->phases.Add(step.id, true);
    }
    m_owner->phases.SetState(step.id, state);
}

void PhaseSequence::CompleteStep(uint32_t index)
{
    if (index >= m_stepCount) {
        return;
    }
    const Step& step = m_steps[index];
    for (uint32_t s = 0; s < step.successorCount; ++s) {
        const uint32_t next = uint32_t(step.successors[s]);
        if (next >= m_stepCount) {
            continue;
        }
        SetStepState(next, 2);
        const Step& following = m_steps[next];
        for (uint32_t f = 0; f < following.successorCount; ++f) {
            SetStepState(uint32_t(following.successors[f]), 1);
        }
    }
}

void PhaseSequence::SetMode(int32_t mode, int32_t value)
{
    if (mode == m_mode || (m_groupValue == 0 && mode != 0)) {
        return;
    }
    m_mode = mode;
    switch (mode) {
    case 0:
        for (uint32_t i = 0; i < m_stepCount; ++i) {
            SetStepState(i, 0);
        }
        for (uint32_t i = 0; i < m_stepCount && m_steps[i].kind != kPhaseStep; ++i) {
            StopTask(m_steps[i]);
        }
        break;
    case 1:
        for (uint32_t i = 0; i < m_stepCount && m_steps[i].kind == kAlternativeTask; ++i) {
            StartTask(m_steps[i], 1);
        }
        [[fallthrough]];
    case 2:
        for (uint32_t i = 0; i < m_stepCount; ++i) {
            const Step& step = m_steps[i];
            if (step.kind == kValuedTask && step.value == value) {
                StartTask(step, mode == 1 ? 1 : 0);
                for (uint32_t s = 0; s < step.successorCount; ++s) {
                    SetStepState(uint32_t(step.successors[s]), 1);
                }
                break;
            }
        }
        break;
    case 3:
        for (uint32_t i = 0; i < m_stepCount; ++i) {
            if (m_steps[i].kind == kValuedTask && m_steps[i].value == value) {
                CompleteStep(i);
                break;
            }
        }
        break;
    default:
        break;
    }
}

void PhaseSequence::StartAlternative(int32_t value)
{
    for (uint32_t i = 0; i < m_stepCount; ++i) {
        if (m_steps[i].kind == kAlternativeTask && m_steps[i].value == value) {
            StartTask(m_steps[i], 0);
            return;
        }
    }
}

void PhaseSequence::FinishAll()
{
    for (uint32_t i = 0; i < m_stepCount; ++i) {
        const Step& step = m_steps[i];
        if (step.id == 0 || m_owner == nullptr) {
            continue;
        }
        if (g_scriptSystem != nullptr) {
            g_scriptSystem->GetTaskTable().Finish(TaskKey(step.id, *m_owner));
        }
        m_owner->phases.SetState(step.id, 3);
    }
}

bool PhaseSequence::AllPhasesReady()
{
    for (uint32_t i = 0; i < m_stepCount; ++i) {
        const Step& step = m_steps[i];
        if (step.kind != kPhaseStep || step.value != 1 || m_owner == nullptr) {
            continue;
        }
        const ScriptPhaseSet::Phase* phase = m_owner->phases.Find(step.id);
        if (phase == nullptr || !phase->ready) {
            return false;
        }
    }
    return true;
}

void PhaseSequence::Advance()
{
    for (uint32_t i = 0; i < m_stepCount; ++i) {
        const Step& step = m_steps[i];
        if (step.kind != kPhaseStep || step.value != 2 || m_owner == nullptr) {
            continue;
        }
        const ScriptPhaseSet::Phase* phase = m_owner->phases.Find(step.id);
        if (phase == nullptr) {
            continue;
        }
        bool allDone = true;
        for (uint32_t e = 0; e < ScriptPhaseSet::kEntryCount; ++e) {
            if ((phase->presence >> e) & 1u) {
                allDone = allDone && phase->entryStates[e] == 3;
            }
        }
        if (allDone) {
            SetStepState(i, 0);
            CompleteStep(i);
        }
    }
}

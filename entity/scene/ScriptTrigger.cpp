#include "entity/scene/ScriptTrigger.h"

#include <cstring>

#include "entity/core/OriginRows.h"
#include "entity/scene/SceneControllerList.h"

bool ScriptTrigger::Setup(const ScriptTriggerSetup& setup)
{
    if (setup.S(22) == 0 && setup.S(24) == 0 && setup.S(26) == 0 && setup.idA == 0) {
        return false;
    }
    int32_t kind;
    if (setup.S(22) != 0) {
        kind = 5;
    } else if (setup.S(23) != 0) {
        kind = setup.S(16) != 0 ? 7 : 6;
    } else if (setup.S(24) != 0 || setup.S(26) != 0) {
        kind = 8;
    } else if (setup.S(16) != 0) {
        if (setup.idB != 0) {
            return false;
        }
        kind = 0;
    } else if (setup.idB != 0) {
        if (setup.S(17) != 0) {
            return false;
        }
        kind = setup.S(18) != 0 ? 4 : 1;
    } else {
        kind = setup.S(17) != 0 ? 2 : 3;
    }
    m_idA = setup.idA;
    m_idB = setup.idB;
    m_kind = kind;
    m_inputs[0] = setup.S(19);
    m_inputs[1] = setup.S(20);
    m_inputs[2] = setup.S(21);
    m_inputs[3] = setup.S(25);
    m_inputs[4] = setup.S(27);
    if (setup.startWord[0] != 0) {
        std::memcpy(m_startWord, setup.startWord, sizeof(m_startWord));
    }
    m_count = -1;
    DeriveResults();
    return true;
}

void ScriptTrigger::DeriveResults()
{
    uint8_t* o = m_results;
    std::memset(o, 0, sizeof(m_results));
    const uint8_t i1 = m_inputs[0], i2 = m_inputs[1], i3 = m_inputs[2], i4 = m_inputs[3], i5 = m_inputs[4];
    const bool counted = m_count >= 0;
    const bool enough = i4 != 0 ? m_count >= 0 : m_count >= 1;
    m_phase = 2;
    switch (m_kind) {
    case 0:
        if (!counted) {
            o[0] = 1;
        } else {
            o[1] = i3;
            o[2] = i1;
        }
        break;
    case 1:
        if (!counted) {
            o[4] = 1;
        } else {
            o[1] = i3;
            o[2] = i1;
            o[3] = o[2] != 0 ? 0 : i2;
        }
        break;
    case 2:
        o[1] = i3;
        o[2] = 1;
        break;
    case 3:
        o[1] = i3;
        if (enough) {
            o[2] = i1;
            o[3] = i2;
        } else {
            o[3] = 1;
        }
        break;
    case 4:
        o[1] = i3;
        if (enough) {
            o[2] = i1;
            o[3] = o[2] != 0 ? 0 : i2;
            o[4] = i5;
        } else {
            m_phase = 1;
            o[3] = 1;
            o[4] = 1;
        }
        break;
    case 5:
        o[2] = m_count > 0 ? i2 : 0;
        break;
    case 6:
    case 7:
        if (!counted) {
            o[0] = m_kind == 7;
            o[2] = m_kind == 6;
        } else {
            o[2] = 1;
        }
        break;
    case 8:
        o[0] = 1;
        break;
    default:
        break;
    }
}

void ScriptTrigger::SetEnabled(bool on)
{
    if (on == m_enabled) {
        return;
    }
    m_enabled = on;
    if (!on) {
        m_idACount = 0;
        m_idBSeen = false;
        if (!m_idle) {
            m_idle = true;
            UpdateState();
        }
    }
    if (m_startWord[0] != 0 && m_startPending) {
        m_startPending = false;
        UpdateState();
    }
    if (!m_active) {
        m_armed = on && (m_phase == 1 || m_phase == 2);
    }
    UpdateState();
}

void ScriptTrigger::SetActive(bool on)
{
    if (on == m_active) {
        return;
    }
    m_active = on;
    if (m_activeMirror != on) {
        m_activeMirror = on;
        if (SceneControllerList* list = SceneControllerList::Get()) {
            list->AddHoldRequest(on);
        }
    }
    if (!on && m_startWord[0] != 0 && m_startPending) {
        m_startPending = false;
        UpdateState();
    }
    if (!on) {
        m_armed = m_enabled && (m_phase == 1 || m_phase == 2);
    }
    UpdateState();
}

int32_t ScriptTrigger::OnEvent(uint32_t eventId)
{
    if (!m_enabled) {
        return 0;
    }
    if (eventId == m_idA) {
        m_idACount = 1;
        return m_results[2] != 0 ? 2 : (m_results[1] != 0 ? 1 : 0);
    }
    if (eventId == m_idB) {
        m_idBSeen = true;
        if (m_results[4] == 0) {
            return 0;
        }
        if (m_phase == 1) {
            m_armed = true;
            UpdateState();
        }
        return 2;
    }
    return 0;
}

void ScriptTrigger::UpdateState()
{
    if (m_active) {
        m_state = m_startPending ? (m_armed ? 5 : 4) : (m_armed ? 3 : 2);
    } else {
        m_state = m_idle ? 0 : 1;
    }
}

uint32_t RowWordOne(const DataRow* row) { return RowWord(row, 1); }

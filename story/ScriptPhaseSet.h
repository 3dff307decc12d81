#pragma once
// ScriptPhaseSet: the phases a script keeps by phase id, each with its state and up to eight
// entries (a presence mask and one state per entry). So far it keeps only what the phase
// sequences of scripts ask about. Main thread only.
#include <cstdint>
#include <vector>

class ScriptPhaseSet {
public:
    static constexpr uint32_t kEntryCount = 8;

    struct Phase {
        int32_t id = 0;
        int32_t state = 0;
        bool startFlag = false;
        bool ready = true;
        uint8_t presence = 0;
        int32_t entryStates[kEntryCount] = {};
    };

    // Adds a phase (nothing when it is there already).
    void Add(int32_t id, bool startFlag)
    {
        if (Find(id) == nullptr) {
            Phase phase;
            phase.id = id;
            phase.startFlag = startFlag;
            m_phases.push_back(phase);
        }
    }
    void Remove(int32_t id)
    {
        for (auto it = m_phases.begin(); it != m_phases.end(); ++it) {
            if (it->id == id) {
                m_phases.erase(it);
                return;
            }
        }
    }
    void SetState(int32_t id, int32_t state)
    {
        if (Phase* phase = Find(id)) {
            phase->state = state;
        }
    }
    Phase* Find(int32_t id)
    {
        for (Phase& phase : m_phases) {
            if (phase.id == id) {
                return &phase;
            }
        }
        return nullptr;
    }
    uint32_t GetCount() const { return uint32_t(m_phases.size()); }

private:
    std::vector<Phase> m_phases;
};

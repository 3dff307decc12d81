#pragma once
// ScriptTrigger: how an encounter script reacts to its two event ids. Setup turns the script's
// start settings into one of nine kinds; enabling, activating and the events then give the
// trigger's state (0 to 5) and tell the script whether an event asks for its first (1) or second
// (2) reaction. Embedded by value in its script; main thread only.
#include <cstdint>

struct DataRow;

// The 32-bit word after the first word of a row's record: 0 for no row and for an empty row
// (whose record is all zero).
uint32_t RowWordOne(const DataRow* row);

struct ScriptTriggerSetup {
    uint8_t startWord[8] = {};
    uint32_t idA = 0;
    uint32_t idB = 0;
    // s[0] .. s[11] are the setting bytes 16 to 27.
    uint8_t s[12] = {};
    uint8_t& S(uint32_t index) { return s[index - 16]; }
    uint8_t S(uint32_t index) const { return s[index - 16]; }
};

class ScriptTrigger {
public:
    // False when the setup names no trigger (nothing is kept then).
    bool Setup(const ScriptTriggerSetup& setup);
    void SetEnabled(bool on);
    void SetActive(bool on);
    // 0 (nothing), 1 or 2: the reaction the event asks for.
    int32_t OnEvent(uint32_t eventId);
    void UpdateState();

    int32_t GetKind() const { return m_kind; }
    int32_t GetPhase() const { return m_phase; }
    int32_t GetState() const { return m_state; }
    int32_t GetCount() const { return m_count; }
    int32_t GetIdACount() const { return m_idACount; }
    bool HasSeenIdB() const { return m_idBSeen; }
    bool IsArmed() const { return m_armed; }
    const uint8_t* GetResults() const { return m_results; }  // O1 .. O5
    // The count that the script sets once it knows how many targets it waits for.
    void SetCount(int32_t count)
    {
        m_count = count;
        DeriveResults();
    }
    void SetStartPending(bool on) { m_startPending = on; }

private:
    void DeriveResults();

    uint8_t m_startWord[8] = {};
    bool m_startPending = false;
    bool m_idle = true;
    uint32_t m_idA = 0;
    uint32_t m_idB = 0;
    int32_t m_kind = 0;
    int32_t m_phase = 2;
    uint8_t m_results[5] = {};
    uint8_t m_inputs[5] = {};
    int32_t m_count = -1;
    int32_t m_idACount = 0;
    int32_t m_state = 0;
    bool m_enabled = false;
    bool m_active = false;
    bool m_armed = false;
    bool m_activeMirror = false;
    bool m_idBSeen = false;
};

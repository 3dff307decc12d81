#pragma once
// PadManager: the game's eight pads (four XInput users, four PlayStation pad users). Finds the
// connected ones, keeps one as the active pad, reads it once per frame into the pad part of
// the raw snapshot (with button auto-repeat), and turns the pad's inputs and outputs off while
// the game window is inactive. Owned by the input system; main thread only.
#include "host/window/WindowMessages.h"
#include "platform/input/PlayStationPad.h"
#include "platform/input/XInputPad.h"

class PadManager {
public:
    static constexpr uint32_t kPadCount = 8;
    static constexpr float kStartWait = 1000.0f;
    static constexpr float kRepeatDelay = 260.0f;
    static constexpr float kRepeatInterval = 50.0f;

    // Set-up states.
    static constexpr int32_t kStateStart = 0;
    static constexpr int32_t kStateWaiting = 1;
    static constexpr int32_t kStateReading = 2;
    static constexpr int32_t kStateNoPad = 3;
    static constexpr int32_t kStateReset = 4;

    PadManager();

    bool OpenPads();
    void ClosePads();
    void Update(float milliseconds, PadInputState* out, bool backgroundInput);
    void ChooseActivePad();
    int32_t CountConnectedPads();
    void ReadActivePad(float milliseconds);
    void ReleaseButtons();
    void ClearState();
    void SetVibration(float large, float small);
    // Left kind and three parameters, then the right ones; to the active pad when connected.
    void SetTriggerEffects(const uint8_t (&parameters)[8]);

    Pad* ActivePad() const { return m_active; }
    Pad* PadAt(uint32_t index) const { return index < kPadCount ? m_pads[index] : nullptr; }
    int32_t State() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }

    host::WindowHandle window = host::kNoWindow;
    void* devices = nullptr;  // the device interface the pads come from (opaque here)
    bool padOutput = false;   // the options' pad-output setting
    bool inactive = false;

private:
    Pad* m_active = nullptr;
    Pad* m_pads[kPadCount] = {};
    XInputPad m_xinput[4];
    PlayStationPad m_playStation[4];
    int32_t m_lastCount = 0;
    int32_t m_state = kStateStart;
    float m_wait = 0.0f;
    PadInputState m_input;
    float m_repeatTimers[kPadButtonCount];
};

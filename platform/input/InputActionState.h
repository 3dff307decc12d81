#pragma once
// InputActionState: the frame's input seen as actions. Each of the 205 actions has three
// bindings (one pad binding, two keyboard-or-mouse bindings); once per frame Update turns the
// raw snapshot into a value, pressed, released, held and auto-repeat state per binding,
// resolves pad chords and the modifier layer, clears overlapping bindings so that one physical
// press drives one meaning, and sums up the four direction actions. Game and UI code query and
// consume actions. A fixed plain record (no allocation); owned by the InputActionManager; main
// thread only. Times are milliseconds of the UI clock.
#include "platform/input/RawInputSnapshot.h"

#include <cstdint>

// Flags of a binding's source word (bits 16-18).
constexpr uint32_t kBindingLongPress = 0x10000;  // pad
constexpr uint32_t kBindingTap = 0x20000;        // pad
constexpr uint32_t kBindingControl = 0x10000;    // key
constexpr uint32_t kBindingAlt = 0x20000;        // key
constexpr uint32_t kBindingShift = 0x40000;      // key
constexpr uint32_t kBindingCodeMask = 0xFFFF;
constexpr uint32_t kBindingModifierMask = 0x70000;

// Key source codes beyond the key codes: the mouse buttons.
constexpr uint32_t kSourceMouseLeft = 160;
constexpr uint32_t kSourceMouseRight = 161;
constexpr uint32_t kSourceMouseMiddle = 162;
constexpr uint32_t kSourceMouseExtra1 = 163;
constexpr uint32_t kSourceMouseExtra2 = 164;

struct InputBinding {
    uint32_t source = 0;     // bits 0-15 the source code, bits 16-18 flags
    uint32_t pressTime = 0;  // when the raw value last became non-zero
    uint8_t rawValue = 0;
    uint8_t value = 0;  // 0..100
    uint8_t pressed = 0;
    uint8_t released = 0;
    uint8_t held = 0;
    uint8_t heldLastFrame = 0;
    uint8_t repeat = 0;
};

struct InputAction {
    static constexpr uint32_t kPad = 0;
    InputBinding bindings[3];  // pad, first key, second key
};

class InputActionState {
public:
    static constexpr uint32_t kActionCount = 205;
    static constexpr uint32_t kChordCount = 7;
    static constexpr uint32_t kLayerAction = 29;
    // The direction actions, in the order of the direction flags.
    static constexpr uint32_t kDirectionActions[4] = {44, 42, 45, 43};

    InputActionState();

    // One frame: `snapshot` at UI clock `now` with a frame of `frameMs` milliseconds.
    void Update(const RawInputSnapshot& snapshot, uint32_t now, uint32_t frameMs);

    bool IsPressed(uint32_t action) const;
    bool IsHeld(uint32_t action) const;
    bool IsRepeated(uint32_t action) const;
    bool IsActionLongHeld(uint32_t action) const;
    uint8_t GetAnalogValue(uint32_t action) const;
    bool IsActionActiveRaw(uint32_t action) const;
    bool IsActionHeldRaw(uint32_t action) const;
    bool IsActionHeldWithChords(uint32_t action) const;
    bool AnyDirectionPressed() const;
    bool HasAnyRawInput() const;
    // Pointer motion per second of `frameSeconds`, scaled (y upwards); 0 without a pointer.
    int32_t GetMouseDeltaX(double frameSeconds) const;
    int32_t GetMouseDeltaY(double frameSeconds) const;
    // Whether b's pad code lies in the set of codes that overlap a's pad code.
    bool ActionsShareButton(uint32_t a, uint32_t b) const;

    void ConsumeAction(uint32_t action);
    void ConsumeAll();
    void ConsumeActionGroup();
    void ClearActionState(uint32_t action);
    void ClearDirections();
    void RecomputeDirectionFlags();
    void ClearRawInput();

    InputAction& Action(uint32_t action) { return actions[action]; }
    const InputAction& Action(uint32_t action) const { return actions[action]; }

    RawInputSnapshot raw;
    InputAction actions[kActionCount];
    uint8_t directionPressed[4] = {};
    uint8_t directionRepeat[4] = {};
    uint32_t chordStamps[kChordCount] = {};
    uint8_t chordFlags[kChordCount] = {};
    uint8_t rebindRequest = 0;
    uint8_t pointerValid = 0;
    float pointerScale = 0.25f;
    // Which actions are live (the UI's context test); every action by default.
    uint8_t enabled[kActionCount];

private:
    void UpdateChord(uint32_t chord, uint32_t a, uint32_t b);
    void ApplyRebind();
    void EvaluateAction(uint32_t action);
    void UpdatePadBinding(InputBinding& binding);
    void UpdateKeyBinding(InputBinding& binding);
    bool ComputeRepeatPulse(uint32_t pressTime) const;
    void PostProcessAction(uint32_t action);
    void ClearPadSource(uint32_t source);
    void ClearKeySource(uint32_t source, bool* anyHeld = nullptr);
    void MergeActions(uint32_t target, const uint32_t* sources, uint32_t count);

    uint32_t m_now = 0;
    uint32_t m_frameMs = 0;
};

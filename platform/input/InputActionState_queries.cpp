#include "platform/input/InputActionState.h"

#include "platform/input/PadSourceCodes.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr uint32_t kLongHeldTime = 2500;

// The raw held or pressed state of a key source (key codes and mouse buttons).
bool KeySourceSet(const RawInputSnapshot& raw, uint32_t code, bool pressed)
{
    if (code < kKeyCodeCount)
        return (raw.keyboard.keys[code] & (pressed ? kKeyPressed : kKeyHeld)) != 0;
    const uint32_t bit = MouseSourceBit(code);
    return bit != 0 && ((pressed ? raw.mouse.pressed : raw.mouse.held) & bit) != 0;
}

// The codes that share a button with `code` (itself included).
bool Overlaps(uint32_t a, uint32_t b)
{
    auto in = [b](std::initializer_list<uint32_t> set) { return std::find(set.begin(), set.end(), b) != set.end(); };
    if ((a >= 9 && a <= 12) || (a >= 29 && a <= 32)) {
        const uint32_t d = (a >= 29 ? a - 20 : a);
        return in({d, d + 20, d + 54, d + 58});
    }
    if (a >= 63 && a <= 66)
        return in({a - 54, 17, a - 34, 33, 39, 43, 61, 63, 64, 65, 66});
    if (a >= 67 && a <= 70)
        return in({a - 58, 18, a - 38, 35, 40, 43, 62, 67, 68, 69, 70});
    switch (a) {
    case 13: return in({13, 25, 37});
    case 14: return in({14, 26, 38});
    case 15:
    case 27: return in({15, 27, 38});
    case 16:
    case 28: return in({16, 28, 37});
    case 17:
    case 33: return in({17, 33, 39, 43, 61, 63, 64, 65, 66});
    case 18:
    case 35: return in({18, 35, 40, 43, 62, 67, 68, 69, 70});
    case 19:
    case 34: return in({19, 34, 39, 42});
    case 20:
    case 36: return in({20, 36, 40, 42});
    case 21:
    case 47: return in({21, 41, 47, 61});
    case 22:
    case 48: return in({22, 41, 48, 62});
    case 23:
    case 44: return in({23, 44});
    case 24:
    case 45: return in({24, 45});
    case 37: return in({13, 16, 25, 28, 37});
    case 38: return in({14, 15, 26, 27, 38});
    case 39: return in({17, 19, 33, 34, 39, 42, 43, 63, 64, 65, 66});
    case 40: return in({18, 20, 35, 36, 40, 42, 43, 67, 68, 69, 70});
    case 41: return in({21, 22, 41});
    case 42: return in({19, 20, 34, 36, 39, 40, 42});
    case 43: return in({17, 18, 33, 35, 39, 40, 43, 63, 64, 65, 66, 67, 68, 69, 70});
    case 61: return in({17, 21, 33, 39, 41, 43, 61, 63, 64, 65, 66});
    case 62: return in({18, 22, 35, 40, 41, 43, 62, 67, 68, 69, 70});
    default: return a == b;
    }
}

void ClearBindingState(InputBinding& binding)
{
    binding.value = binding.pressed = binding.released = binding.held = binding.repeat = 0;
}

}  // namespace

bool InputActionState::IsPressed(uint32_t action) const
{
    const InputBinding* b = actions[action].bindings;
    return b[0].pressed != 0 || b[1].pressed != 0 || b[2].pressed != 0;
}

bool InputActionState::IsHeld(uint32_t action) const
{
    const InputBinding* b = actions[action].bindings;
    return b[0].held != 0 || b[1].held != 0 || b[2].held != 0;
}

bool InputActionState::IsRepeated(uint32_t action) const
{
    const InputBinding* b = actions[action].bindings;
    return b[0].repeat != 0 || b[1].repeat != 0 || b[2].repeat != 0;
}

bool InputActionState::IsActionLongHeld(uint32_t action) const
{
    for (const InputBinding& binding : actions[action].bindings) {
        if (binding.held != 0 && m_now - binding.pressTime >= kLongHeldTime)
            return true;
    }
    return false;
}

uint8_t InputActionState::GetAnalogValue(uint32_t action) const
{
    const InputBinding* b = actions[action].bindings;
    return std::max({b[0].value, b[1].value, b[2].value});
}

bool InputActionState::IsActionActiveRaw(uint32_t action) const
{
    const InputBinding* b = actions[action].bindings;
    if (b[0].pressed != 0 || b[1].pressed != 0 || b[2].pressed != 0)
        return true;
    const uint32_t bit = RawButtonBit(b[0].source & kBindingCodeMask);
    if (bit != 0 && (raw.pad.pressed & bit) != 0)
        return true;
    return KeySourceSet(raw, b[1].source & kBindingCodeMask, true) ||
           KeySourceSet(raw, b[2].source & kBindingCodeMask, true);
}

bool InputActionState::IsActionHeldRaw(uint32_t action) const
{
    const InputBinding* b = actions[action].bindings;
    if (b[0].held != 0 || b[1].held != 0 || b[2].held != 0)
        return true;
    const uint32_t bit = RawButtonBit(b[0].source & kBindingCodeMask);
    if (bit != 0 && (raw.pad.held & bit) != 0)
        return true;
    return KeySourceSet(raw, b[1].source & kBindingCodeMask, false) ||
           KeySourceSet(raw, b[2].source & kBindingCodeMask, false);
}

bool InputActionState::IsActionHeldWithChords(uint32_t action) const
{
    if (IsActionHeldRaw(action))
        return true;
    const uint32_t code = actions[action].bindings[InputAction::kPad].source & kBindingCodeMask;
    auto allHeld = [this](uint32_t a, uint32_t b) { return (raw.pad.held & a) != 0 && (raw.pad.held & b) != 0; };
    if (code >= 37 && code <= 43) {
        uint32_t a = 0;
        uint32_t b = 0;
        ChordButtons(code - 37, &a, &b);
        return allHeld(a, b);
    }
    if (code == 61)
        return allHeld(kPadLeftShoulder, kPadLeftThumb);
    if (code == 62)
        return allHeld(kPadRightShoulder, kPadRightThumb);
    if (code >= 63 && code <= 70)
        return allHeld(code <= 66 ? kPadLeftShoulder : kPadRightShoulder, ButtonBit(9 + (code - 63) % 4));
    return false;
}

bool InputActionState::AnyDirectionPressed() const
{
    for (uint32_t i = 0; i < 4; ++i) {
        if (directionPressed[i] != 0 || directionRepeat[i] != 0)
            return true;
    }
    return false;
}

bool InputActionState::HasAnyRawInput() const
{
    const PadInputState& pad = raw.pad;
    if (pad.leftX != 0 || pad.leftY != 0 || pad.rightX != 0 || pad.rightY != 0 || pad.leftTrigger != 0 ||
        pad.rightTrigger != 0 || pad.held != 0 || pad.pressed != 0 || pad.released != 0 || pad.repeated != 0)
        return true;
    for (const TouchPoint& touch : pad.touches) {
        if (touch.x != 0.0f || touch.y != 0.0f || touch.dx != 0.0f || touch.dy != 0.0f)
            return true;
    }
    const MouseInputState& mouse = raw.mouse;
    if (mouse.dx != 0 || mouse.dy != 0 || mouse.wheel != 0 || mouse.held != 0 || mouse.pressed != 0 ||
        mouse.doubleClicked != 0 || mouse.released != 0 || mouse.repeated != 0)
        return true;
    return raw.keyboard.activity != 0;
}

int32_t InputActionState::GetMouseDeltaX(double frameSeconds) const
{
    if (pointerValid == 0 || frameSeconds == 0.0)
        return 0;
    return static_cast<int32_t>(raw.mouse.dx * static_cast<double>(pointerScale) / frameSeconds);
}

int32_t InputActionState::GetMouseDeltaY(double frameSeconds) const
{
    if (pointerValid == 0 || frameSeconds == 0.0)
        return 0;
    return -static_cast<int32_t>(raw.mouse.dy * static_cast<double>(pointerScale) / frameSeconds);
}

bool InputActionState::ActionsShareButton(uint32_t a, uint32_t b) const
{
    return Overlaps(actions[a].bindings[InputAction::kPad].source & kBindingCodeMask,
                    actions[b].bindings[InputAction::kPad].source & kBindingCodeMask);
}

void InputActionState::ConsumeAction(uint32_t action)
{
    const InputBinding& pad = actions[action].bindings[InputAction::kPad];
    if (pad.value != 0 || pad.pressed != 0 || pad.released != 0 || pad.held != 0 || pad.repeat != 0) {
        const uint32_t source = pad.source;
        for (InputAction& other : actions) {
            if (other.bindings[InputAction::kPad].source == source)
                ClearBindingState(other.bindings[InputAction::kPad]);
        }
    }
    for (uint32_t i = 1; i < 3; ++i) {
        const InputBinding& key = actions[action].bindings[i];
        if (key.value == 0 && key.pressed == 0 && key.released == 0 && key.held == 0 && key.repeat == 0)
            continue;
        const uint32_t source = key.source;
        for (InputAction& other : actions) {
            for (uint32_t j = 1; j < 3; ++j) {
                if (other.bindings[j].source == source)
                    ClearBindingState(other.bindings[j]);
            }
        }
    }
}

void InputActionState::ConsumeAll()
{
    for (uint32_t action = 0; action < kActionCount; ++action)
        ConsumeAction(action);
    for (uint32_t i = 0; i < 4; ++i)
        directionPressed[i] = directionRepeat[i] = 0;
}

void InputActionState::ConsumeActionGroup()
{
    for (uint32_t action = 8; action <= 11; ++action)
        ConsumeAction(action);
}

void InputActionState::ClearActionState(uint32_t action)
{
    for (InputBinding& binding : actions[action].bindings)
        ClearBindingState(binding);
}

void InputActionState::ClearDirections()
{
    for (uint32_t i = 0; i < 4; ++i) {
        directionPressed[i] = directionRepeat[i] = 0;
        ClearActionState(kDirectionActions[i]);
    }
}

void InputActionState::RecomputeDirectionFlags()
{
    for (uint32_t i = 0; i < 4; ++i) {
        const InputAction& action = actions[kDirectionActions[i]];
        directionPressed[i] = action.bindings[0].pressed != 0 || action.bindings[1].pressed != 0 ? 1 : 0;
        directionRepeat[i] = action.bindings[0].repeat != 0 || action.bindings[1].repeat != 0 ? 1 : 0;
    }
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t source = actions[kDirectionActions[i]].bindings[1].source;
        for (InputAction& other : actions) {
            for (uint32_t j = 1; j < 3; ++j) {
                if (other.bindings[j].source == source)
                    ClearBindingState(other.bindings[j]);
            }
        }
    }
}

void InputActionState::ClearRawInput()
{
    raw.pad.Clear();
    raw.keyboard.writeIndex = raw.keyboard.readIndex;
    for (uint32_t& key : raw.keyboard.keys)
        key = 0;
    raw.keyboard.activity = 0;
    raw.mouse = MouseInputState{};
}

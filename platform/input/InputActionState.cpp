#include "platform/input/InputActionState.h"

#include "platform/input/PadSourceCodes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kLongPressTime = 1000;
constexpr uint32_t kTapWindow = 999;
constexpr uint32_t kChordWindow = 100;

// The two buttons of each chord (codes 37 to 43).
constexpr uint32_t kChordButtons[InputActionState::kChordCount][2] = {
    {kPadNorth, kPadEast},         {kPadSouth, kPadWest},          {kPadLeftShoulder, kPadLeftTrigger},
    {kPadRightShoulder, kPadRightTrigger}, {kPadLeftThumb, kPadRightThumb}, {kPadLeftTrigger, kPadRightTrigger},
    {kPadLeftShoulder, kPadRightShoulder},
};

// The plain codes a chord's binding clears while it is held.
constexpr uint32_t kChordMembers[InputActionState::kChordCount][2] = {
    {13, 16}, {14, 15}, {17, 19}, {18, 20}, {21, 22}, {19, 20}, {17, 18},
};

}  // namespace

uint32_t ButtonBit(uint32_t code)
{
    switch (code) {
    case 9: return kPadUp;
    case 10: return kPadDown;
    case 11: return kPadLeft;
    case 12: return kPadRight;
    case 13: return kPadNorth;
    case 14: return kPadSouth;
    case 15: return kPadWest;
    case 16: return kPadEast;
    case 17: return kPadLeftShoulder;
    case 18: return kPadRightShoulder;
    case 21: return kPadLeftThumb;
    case 22: return kPadRightThumb;
    case 23: return kPadStart;
    case 24: return kPadBack;
    case 46: return kPadTwoFingerClick;
    default: return 0;
    }
}


void ChordButtons(uint32_t chord, uint32_t* a, uint32_t* b)
{
    *a = chord < InputActionState::kChordCount ? kChordButtons[chord][0] : 0;
    *b = chord < InputActionState::kChordCount ? kChordButtons[chord][1] : 0;
}

uint32_t MouseSourceBit(uint32_t code)
{
    static constexpr uint32_t kMouseBits[] = {kMouseButtonLeft, kMouseButtonRight, kMouseButtonMiddle,
                                              kMouseButtonExtra1, kMouseButtonExtra2};
    return code >= kSourceMouseLeft && code <= kSourceMouseExtra2 ? kMouseBits[code - kSourceMouseLeft] : 0;
}

uint32_t LayerBaseCode(uint32_t code)
{
    if (code >= 25 && code <= 28)
        return code - 12;
    if (code >= 29 && code <= 32)
        return code - 20;
    switch (code) {
    case 33: return 17;
    case 34: return 19;
    case 35: return 18;
    case 36: return 20;
    case 44: return 23;
    case 45: return 24;
    case 47: return 21;
    case 48: return 22;
    default: return 0;
    }
}

uint32_t RawButtonBit(uint32_t code)
{
    const uint32_t base = LayerBaseCode(code);
    if (base != 0)
        code = base;
    if (code == 19)
        return kPadLeftTrigger;
    if (code == 20)
        return kPadRightTrigger;
    return ButtonBit(code);
}

InputActionState::InputActionState()
{
    raw.Clear();
    std::memset(enabled, 1, sizeof(enabled));
}

void InputActionState::Update(const RawInputSnapshot& snapshot, uint32_t now, uint32_t frameMs)
{
    m_now = now;
    m_frameMs = frameMs;
    raw = snapshot;
    for (uint32_t chord = 0; chord < kChordCount; ++chord)
        UpdateChord(chord, kChordButtons[chord][0], kChordButtons[chord][1]);
    if (rebindRequest != 0) {
        rebindRequest = 0;
        ApplyRebind();
    }
    EvaluateAction(kLayerAction);
    for (uint32_t action = 0; action < kActionCount; ++action) {
        if (action != kLayerAction)
            EvaluateAction(action);
    }
    for (uint32_t action = 0; action < kActionCount; ++action)
        PostProcessAction(action);
    for (uint32_t i = 0; i < 4; ++i) {
        directionPressed[i] = IsPressed(kDirectionActions[i]) ? 1 : 0;
        directionRepeat[i] = IsRepeated(kDirectionActions[i]) ? 1 : 0;
    }
    static constexpr uint32_t kFrom72[] = {21};
    static constexpr uint32_t kFrom73[] = {21, 19};
    static constexpr uint32_t kFrom74[] = {22};
    MergeActions(72, kFrom72, 1);
    MergeActions(73, kFrom73, 2);
    MergeActions(74, kFrom74, 1);
    pointerValid = 1;
    pointerScale = 0.25f;
}

void InputActionState::UpdateChord(uint32_t chord, uint32_t a, uint32_t b)
{
    const uint32_t held = raw.pad.held;
    const uint32_t pressed = raw.pad.pressed;
    const bool aPressed = (pressed & a) != 0;
    const bool bPressed = (pressed & b) != 0;
    const bool aHeld = (held & a) != 0;
    const bool bHeld = (held & b) != 0;
    uint8_t& flag = chordFlags[chord];
    uint32_t& stamp = chordStamps[chord];
    if (flag != 0) {
        if (!(aHeld && bHeld))
            flag = 0;
        return;
    }
    // Both buttons must go down within the window of each other.
    if ((aPressed && !bHeld) || (!aHeld && bPressed)) {
        stamp = m_now;
    } else if (aPressed) {
        if (bPressed) {
            stamp = m_now;
            flag = 1;
        } else if (bHeld && m_now - stamp <= kChordWindow) {
            flag = 1;
        }
    } else if (aHeld && bPressed && m_now - stamp <= kChordWindow) {
        flag = 1;
    }
}

void InputActionState::ApplyRebind()
{
    for (InputAction& action : actions) {
        InputBinding& pad = action.bindings[InputAction::kPad];
        if ((pad.source & kBindingLongPress) != 0)
            continue;
        const uint32_t longPress = (pad.source & kBindingCodeMask) | kBindingLongPress;
        uint32_t found = kActionCount;
        for (uint32_t other = 0; other < kActionCount; ++other) {
            if (enabled[other] != 0 && actions[other].bindings[InputAction::kPad].source == longPress) {
                found = other;
                break;
            }
        }
        if (found != kActionCount && found != 0)
            pad.source |= kBindingTap;
        else
            pad.source &= ~kBindingTap;
    }
}

void InputActionState::EvaluateAction(uint32_t action)
{
    for (uint32_t i = 0; i < 3; ++i) {
        InputBinding& binding = actions[action].bindings[i];
        if (enabled[action] != 0 && binding.source != 0) {
            if (i == InputAction::kPad)
                UpdatePadBinding(binding);
            else
                UpdateKeyBinding(binding);
        } else {
            binding.rawValue = binding.value = binding.pressed = binding.released = 0;
            binding.held = binding.heldLastFrame = binding.repeat = 0;
        }
    }
}

bool InputActionState::ComputeRepeatPulse(uint32_t pressTime) const
{
    const int64_t elapsed = static_cast<int64_t>(m_now) - static_cast<int64_t>(pressTime);
    if (elapsed < 500)
        return false;
    // A pulse at 500 ms, then every 100 ms: whenever this frame crossed a step.
    return (elapsed - 400) / 100 != (elapsed - static_cast<int64_t>(m_frameMs) - 400) / 100;
}

void InputActionState::UpdatePadBinding(InputBinding& binding)
{
    const uint32_t code = binding.source & kBindingCodeMask;
    const uint8_t last = binding.rawValue;
    const PadInputState& pad = raw.pad;
    int32_t v = 0;
    bool h = false;
    bool p = false;

    auto button = [&](uint32_t bit) {
        h = (pad.held & bit) != 0;
        p = (pad.pressed & bit) != 0;
        v = h ? 100 : 0;
    };
    auto stick = [&](int32_t component) {
        v = std::max(component, 0);
        h = v > 50;
        p = h && last < 51;
    };
    auto trigger = [&](int32_t t) {
        v = t < 50 ? 0 : (t * 100 - 5000) / 50;
        h = v != 0;
        p = h && last == 0;
    };
    auto evaluate = [&](uint32_t c) {
        switch (c) {
        case 1: stick(pad.leftY); break;
        case 2: stick(-pad.leftY); break;
        case 3: stick(-pad.leftX); break;
        case 4: stick(pad.leftX); break;
        case 5: stick(pad.rightY); break;
        case 6: stick(-pad.rightY); break;
        case 7: stick(-pad.rightX); break;
        case 8: stick(pad.rightX); break;
        case 19: trigger(pad.leftTrigger); break;
        case 20: trigger(pad.rightTrigger); break;
        default:
            if (const uint32_t bit = ButtonBit(c))
                button(bit);
            break;
        }
    };

    if (const uint32_t base = LayerBaseCode(code)) {
        if (IsHeld(kLayerAction))
            evaluate(base);
    } else if (code >= 37 && code <= 43) {
        h = chordFlags[code - 37] != 0;
        p = h && last == 0;
        v = h ? 100 : 0;
    } else if (code == 61 || code == 62) {
        const uint32_t thumb = code == 61 ? kPadLeftThumb : kPadRightThumb;
        const uint32_t shoulder = code == 61 ? kPadLeftShoulder : kPadRightShoulder;
        if ((pad.held & thumb) != 0) {
            const bool shoulderPressed = (pad.pressed & shoulder) != 0;
            const bool active = (pad.held & shoulder) != 0 && (shoulderPressed || last != 0);
            h = active;
            p = shoulderPressed;
            v = active ? 100 : 0;
        }
    } else if (code >= 63 && code <= 70) {
        const uint32_t shoulder = code <= 66 ? kPadLeftShoulder : kPadRightShoulder;
        if ((pad.held & shoulder) != 0)
            evaluate(9 + (code - 63) % 4);
    } else {
        evaluate(code);
    }

    if (v > 0 && last == 0)
        binding.pressTime = m_now;
    uint8_t value = static_cast<uint8_t>(v);
    uint32_t repeatFrom = binding.pressTime;
    if ((binding.source & kBindingLongPress) != 0 && v > 0) {
        const int64_t elapsed = static_cast<int64_t>(m_now) - static_cast<int64_t>(binding.pressTime);
        if (elapsed < kLongPressTime) {
            h = p = false;
            value = 0;
        } else {
            h = true;
            p = elapsed - static_cast<int64_t>(m_frameMs) < kLongPressTime;
        }
        repeatFrom = binding.pressTime + kLongPressTime;
    }
    bool repeat = false;
    if ((binding.source & kBindingTap) == 0) {
        repeat = h && ComputeRepeatPulse(repeatFrom);
    } else if (h) {
        p = false;
    } else if (binding.heldLastFrame != 0) {
        p = m_now - binding.pressTime <= kTapWindow;
        if (p)
            value = 100;
    }
    const bool released = !h && binding.value > 0;
    binding.rawValue = static_cast<uint8_t>(v);
    binding.value = value;
    binding.pressed = p ? 1 : 0;
    binding.released = released ? 1 : 0;
    binding.held = h ? 1 : 0;
    binding.heldLastFrame = h ? 1 : 0;
    binding.repeat = repeat ? 1 : 0;
}

void InputActionState::UpdateKeyBinding(InputBinding& binding)
{
    const uint32_t code = binding.source & kBindingCodeMask;
    bool h = false;
    bool p = false;
    bool modifiersHeld = true;
    if (code != 16 && code != 17 && code != 18) {
        auto keyHeld = [this](uint32_t key) { return (raw.keyboard.keys[key] & kKeyHeld) != 0; };
        if ((binding.source & kBindingShift) != 0 && !keyHeld(16))
            modifiersHeld = false;
        if ((binding.source & kBindingControl) != 0 && !keyHeld(17))
            modifiersHeld = false;
        if ((binding.source & kBindingAlt) != 0 && !keyHeld(18))
            modifiersHeld = false;
    }
    if (modifiersHeld) {
        if (code < kKeyCodeCount) {
            h = (raw.keyboard.keys[code] & kKeyHeld) != 0;
            p = (raw.keyboard.keys[code] & kKeyPressed) != 0;
        } else if (const uint32_t bit = MouseSourceBit(code)) {
            h = (raw.mouse.held & bit) != 0;
            p = (raw.mouse.pressed & bit) != 0;
        }
    }
    const uint8_t v = h ? 100 : 0;
    bool released = false;
    if (v > 0) {
        if (binding.value == 0)
            binding.pressTime = m_now;
    } else {
        released = binding.value != 0;
    }
    binding.repeat = h && ComputeRepeatPulse(binding.pressTime) ? 1 : 0;
    binding.rawValue = binding.value = v;
    binding.pressed = p ? 1 : 0;
    binding.released = released ? 1 : 0;
    binding.held = h ? 1 : 0;
}

void InputActionState::ClearPadSource(uint32_t source)
{
    for (InputAction& action : actions) {
        InputBinding& binding = action.bindings[InputAction::kPad];
        if (binding.source == source)
            binding.value = binding.pressed = binding.released = binding.held = binding.repeat = 0;
    }
}

void InputActionState::ClearKeySource(uint32_t source, bool* anyHeld)
{
    for (InputAction& action : actions) {
        for (uint32_t i = 1; i < 3; ++i) {
            InputBinding& binding = action.bindings[i];
            if (binding.source != source)
                continue;
            if (anyHeld != nullptr && binding.held != 0)
                *anyHeld = true;
            binding.value = binding.pressed = binding.released = binding.held = binding.repeat = 0;
        }
    }
}

void InputActionState::PostProcessAction(uint32_t action)
{
    InputBinding& pad = actions[action].bindings[InputAction::kPad];
    if (pad.held != 0) {
        const uint32_t code = pad.source & kBindingCodeMask;
        if ((pad.source & kBindingLongPress) != 0) {
            ClearPadSource(code);
            ClearPadSource(code | kBindingTap);
        }
        if (const uint32_t base = LayerBaseCode(code)) {
            const uint32_t layerPressed = actions[kLayerAction].bindings[InputAction::kPad].pressTime;
            for (InputAction& other : actions) {
                InputBinding& binding = other.bindings[InputAction::kPad];
                if ((binding.source & kBindingCodeMask) != base)
                    continue;
                // A base button held since before the layer keeps its meaning.
                InputBinding& cleared = binding.held != 0 && binding.pressTime < layerPressed ? pad : binding;
                cleared.value = cleared.pressed = cleared.released = cleared.held = 0;
                cleared.heldLastFrame = cleared.repeat = 0;
            }
        } else if (code >= 37 && code <= 43) {
            ClearPadSource(kChordMembers[code - 37][0]);
            ClearPadSource(kChordMembers[code - 37][1]);
        } else if (code == 61 || code == 62) {
            ClearPadSource(code == 61 ? 21 : 22);
            ClearPadSource(code == 61 ? 17 : 18);
        } else if (code >= 63 && code <= 70) {
            ClearPadSource(code <= 66 ? 17 : 18);
            ClearPadSource(9 + (code - 63) % 4);
        }
    }

    for (uint32_t i = 1; i < 3; ++i) {
        const InputBinding& binding = actions[action].bindings[i];
        if (binding.held == 0)
            continue;
        const uint32_t key = binding.source & kBindingCodeMask;
        const uint32_t mask = binding.source & kBindingModifierMask;
        static constexpr uint32_t kSingles[] = {kBindingControl, kBindingAlt, kBindingShift};
        const uint32_t count = (mask & kBindingControl ? 1 : 0) + (mask & kBindingAlt ? 1 : 0) + (mask & kBindingShift ? 1 : 0);
        if (count == 1 || count == 2) {
            // The same key under the other modifier sets of the same size.
            bool otherHeld = false;
            for (uint32_t a = 0; a < 3; ++a) {
                for (uint32_t b = a; b < 3; ++b) {
                    const uint32_t set = count == 1 ? (a == b ? kSingles[a] : 0) : (a != b ? kSingles[a] | kSingles[b] : 0);
                    if (set != 0 && set != mask)
                        ClearKeySource(key | set, &otherHeld);
                }
            }
            if (otherHeld)
                ClearKeySource(key | mask);
            if (count == 2) {
                for (uint32_t single : kSingles)
                    ClearKeySource(key | single);
            }
            ClearKeySource(key);
        } else if (count == 3) {
            for (uint32_t a = 0; a < 3; ++a) {
                ClearKeySource(key | kSingles[a]);
                ClearKeySource(key | (kBindingModifierMask & ~kSingles[a]));
            }
            ClearKeySource(key);
        }
    }
}

void InputActionState::MergeActions(uint32_t target, const uint32_t* sources, uint32_t count)
{
    bool pressed = false;
    bool held = false;
    uint8_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
        pressed = pressed || IsPressed(sources[i]);
        held = held || IsHeld(sources[i]);
        value = std::max(value, GetAnalogValue(sources[i]));
    }
    for (uint32_t i = 0; i < 2; ++i) {
        InputBinding& binding = actions[target].bindings[i];
        binding.pressed = pressed ? 1 : 0;
        binding.held = held ? 1 : 0;
        binding.value = value;
        binding.released = 0;
    }
}

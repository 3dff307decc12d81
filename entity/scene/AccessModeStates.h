#pragma once
// The two states of an object's access mode, run by the object access gate's simple state
// machine. Their owner is the AccessModeOwner that the object script keeps: state 1 marks the
// per-frame update wanted (0x4) and the opening (0x10), holds request flag 8 with the script's
// request key, and after half a second sets 0x20 and requests flag 9 as well; the opening mark
// drops after one and a half seconds. State 0 clears the marks; leaving state 1 releases both
// flags. Event 1 takes the frame's DeltaTimer. Main thread only.
#include <cstdint>

#include "entity/util/StateMachine.h"

class SceneScript;

struct AccessModeOwner {
    static constexpr uint32_t kUpdateWanted = 0x4;
    static constexpr uint32_t kOpening = 0x10;
    static constexpr uint32_t kSettled = 0x20;

    uint32_t flags = 0;
    float openingTimer = 0.0f;  // 1.5 s
    float settleTimer = 0.0f;   // 0.5 s
    // The script whose request key holds flags 8 and 9 (none: no flags are taken).
    SceneScript* script = nullptr;
};

// The handler of access-mode state 0 or 1 (the machine's owner is an AccessModeOwner).
SimpleStateMachine::Handler LookupAccessModeHandler(int32_t state);

#pragma once
// InputActionManager: the one InputActionState of the run and the UI-side fields its set-up
// uses. Made by the UI start-up (which writes the bindings and runs its per-frame step from the
// input system's slot 7); reached through Get. Main thread only.
#include "platform/input/InputActionState.h"

class InputActionManager {
public:
    static InputActionManager* Create();
    static void Destroy();
    static InputActionManager* Get();

    InputActionManager();
    ~InputActionManager();
    InputActionManager(const InputActionManager&) = delete;
    InputActionManager& operator=(const InputActionManager&) = delete;

    // Swaps the pad sources of actions 1 and 2 unless action 1 is on the south face button,
    // requests the rebind pass and enables the manager (the bindings are written before).
    void Initialize();
    // The per-frame step: updates the state from `snapshot` while enabled.
    void Update(const RawInputSnapshot& snapshot, uint32_t now, uint32_t frameMs);

    InputActionState state;
    int32_t pointerMode = 0;
    int32_t lastPointerX = 0;
    int32_t lastPointerY = 0;
    float blockSeconds = 0.0f;
    int32_t blockAction = 0;
    uint32_t contextMask = 21;
    int32_t padLayout = 0;
    int32_t iconSet = 1;
    int32_t keyboardLayout = 1;
    bool enabled = false;
    bool clearRequest = false;
    uint32_t keyboardLayoutId = 0;
};

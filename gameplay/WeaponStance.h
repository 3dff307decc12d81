#pragma once
// WeaponStance: a character's weapon hold (drawn or sheathed) and what it steers: the entity,
// its animation, attachment, AI combat and character components and its battle action
// controller. Kept by value in the character component; its per-frame step and the draw and
// sheathe operations belong to the battle-parameter code. Main thread.
#include <cstdint>

class Entity;

struct WeaponStance {
    static constexpr uint64_t kDrawnAtCreation = 1u << 1;
    static constexpr uint64_t kSetByCharacterRow = 1u << 2;

    Entity* entity = nullptr;
    void* animation = nullptr;
    void* attachment = nullptr;
    void* aiCombat = nullptr;
    void* character = nullptr;
    void* actionController = nullptr;
    void* heldObject = nullptr;
    uint64_t flags = 0;
    uint16_t value = 0;
    // Sheathe requests since the last draw: 1 through the sheathe action, 2 at once.
    uint8_t sheatheRequest = 0;

    // Puts the weapon away through the sheathe action (10025), or at once.
    void Sheathe() { sheatheRequest = 1; }
    void SheatheInstantly() { sheatheRequest = 2; }
    // Holds the weapon drawn or away (immediate: without the draw or sheathe action).
    void SetHoldDrawn(bool drawn, bool immediate)
    {
        holdDrawn = drawn ? 1 : 0;
        holdImmediate = immediate ? 1 : 0;
    }
    uint8_t holdDrawn = 0;
    uint8_t holdImmediate = 0;
    // Where the weapon is: 0 away, 1 being drawn, 2 drawn, 3 being put away.
    static constexpr uint8_t kDrawing = 1;
    static constexpr uint8_t kDrawn = 2;
    uint8_t drawState = 0;
    bool IsOut() const { return drawState == kDrawing || drawState == kDrawn; }
};

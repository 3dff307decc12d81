#pragma once
// What the aim selector asks of the game around the player controller: the UI, the move stick
// and the mouse pointer, the player controller's mode, and the entities it aims at (their target
// points, locators, positions and model sizes). The game assembly installs one implementation
// (AimSelector::SetWorld); without one the cursor does not move and entries are not projected.
// Main thread.
#include <cstdint>

#include "platform/scene/WorldPosition.h"

class TargetPoint;

class AimSelectorWorld {
public:
    virtual ~AimSelectorWorld() = default;

    virtual bool IsUiRunning() = 0;
    // The move-stick axes, -100 to 100.
    virtual void GetMoveStick(int32_t* x, int32_t* y) = 0;
    // The pointer position in pixels; true while the pointer is in use.
    virtual bool GetPointer(float* x, float* y) = 0;
    // The player controller's mode bit 0 (the alternative factors and a faster snap).
    virtual bool IsAlternativeMode() = 0;

    // The first of the target points the entity's attachment component holds, or null.
    virtual TargetPoint* GetFirstTargetPoint(uint32_t entity) = 0;
    virtual bool GetLocatorPosition(uint32_t entity, uint32_t locator, WorldPosition* out) = 0;
    virtual bool GetEntityPosition(uint32_t entity, WorldPosition* out) = 0;
    // The largest bounding radius among the entity's model instances (0 without a model).
    virtual float GetModelRadius(uint32_t entity) = 0;
    // The controlled character's position.
    virtual bool GetControlledPosition(WorldPosition* out) = 0;
};

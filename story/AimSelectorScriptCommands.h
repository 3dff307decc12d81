#pragma once
// AimSelectorScriptCommands: what encounter scripts do to the player's aim selector: mark their
// own entity as the main target or other entities as extra targets, take targets away, switch
// between cursor input and aim locked on the main target, hold aiming off while any script holds
// it (a counter), and pass the requested target of a script message. Every command reaches the
// player controller's selector and does nothing without one. Main thread.
#include <cstdint>

class AimSelector;

class AimSelectorScriptCommands {
public:
    // The script message kind whose value is the requested target id.
    static constexpr uint32_t kRequestTargetMessage = 29;

    static void SetMainTarget(uint32_t entity);
    static void AddTarget(uint32_t entity);
    static void RemoveTarget(uint32_t entity);
    static void ClearMainTarget();
    // Clears the main target and every extra target.
    static void ClearAll();
    static void UseCursorInput();
    static void LockOnMainTarget();
    // Aiming stays off while any hold remains.
    static void HoldAimingOff();
    static void ReleaseAimingHold();
    static uint32_t GetHoldCount();
    static void OnScriptMessage(uint32_t kind, uint32_t value);

private:
    static AimSelector* Selector();
};

#pragma once
// MovementLockOwner: what a movement lock reads and writes of the character that owns it. The
// character component implements it; the lock keeps a pointer to it (the lock lives inside its
// owner, so the owner outlives it).
#include <cstdint>

class MovementLockOwner {
public:
    static constexpr int32_t kNoAttachment = -1;

    // Mirrors the lock's on state into the owner's movement flag word.
    virtual void SetMovementLockFlag(bool on) = 0;
    // The owner's "unarmed" flag byte.
    virtual bool IsUnarmedFlagSet() const = 0;
    // Weapon mode byte of the owner's attachment component (0 to 3; 2 and 3 weapon drawn), or
    // kNoAttachment when it has none.
    virtual int32_t GetWeaponMode() const = 0;

protected:
    ~MovementLockOwner() = default;
};

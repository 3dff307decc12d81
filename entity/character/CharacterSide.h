#pragma once
// CharacterSide: what the combat, status and object components of this folder ask of the
// character component and the character body of their entity. Those components live in a
// library above this one; it installs the one implementation at start-up
// (SetCharacterSide). Without it, or for an entity without a character component, the steps that
// need the character are skipped, as for any missing sibling component. Main thread.
#include <cstdint>

class BattleParameters;
class Entity;

class CharacterSide {
public:
    virtual ~CharacterSide() = default;
    // The character keeps a pointer to the parameters (null forgets them) and copies their 24
    // slot values into its slot table.
    virtual void PublishBattleParameters(Entity& entity, BattleParameters* parameters) const = 0;
    // Sets or clears a flag bit on every hit volume of the character.
    virtual void SetHitVolumeFlag(Entity& entity, bool on, uint32_t bit) const = 0;
    // The character's side of a revival: the defeated look and hit-volume hold are undone.
    virtual void ResetForRevival(Entity& entity) const = 0;
    // The character's mode value, applied at once unless `quiet`.
    virtual void SetModeValue(Entity& entity, int32_t value, bool quiet) const = 0;
    // Sets or clears one bit of the character's 64-bit control flags.
    virtual void SetControlFlag(Entity& entity, uint32_t bit, bool on) const = 0;
    // How many ground contacts the character body has (0 without a body).
    virtual uint32_t GetGroundContactCount(Entity& entity) const = 0;
};

// Installs the implementation (null removes it); the caller keeps it alive while installed.
void SetCharacterSide(const CharacterSide* side);
// The installed implementation when the entity has a character component, else null.
const CharacterSide* GetCharacterSide(const Entity& entity);
// The installed implementation, whatever the entity (null when none is installed).
const CharacterSide* GetCharacterSide();

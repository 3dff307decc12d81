#pragma once
// CharacterSide: what the combat, status and object components of this folder ask of the
// character component and the character body of their entity. Those components live in a
// library above this one; it installs the one implementation at start-up
// (SetCharacterSide). Without it, or for an entity without a character component, the steps that
// need the character are skipped, as for any missing sibling component. Main thread.
#include <cstdint>

class BattleParameters;
struct CharacterSlotBlock;
class Entity;
struct DataRow;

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

    // What battle mode, engagement, hits and presentation ask of the character. The defaults
    // answer as a character that allows everything and shows nothing.
    // Whether the character and its mirrors allow restriction kind `kind`.
    virtual bool CanPerformInChain(Entity& entity, uint32_t kind) const
    {
        (void)entity, (void)kind;
        return true;
    }
    virtual bool IsFalling(Entity& entity) const
    {
        (void)entity;
        return false;
    }
    // The character has a control-mode row (a mount, a turret, ...).
    virtual bool HasControlModeRow(Entity& entity) const
    {
        (void)entity;
        return false;
    }
    // The in-battle movement flag (battle modes 2 and 3).
    virtual void SetInBattle(Entity& entity, bool on) const { (void)entity, (void)on; }
    // Battle left: the timeline players of the chain take mode 3.
    virtual void OnBattleLeft(Entity& entity) const { (void)entity; }
    // Battle drawn (mode 3): the battle timeline request {4, 3} on the chain, the collision hold
    // of flag 0x8000 undone and the pending turn dropped.
    virtual void OnBattleDrawn(Entity& entity) const { (void)entity; }
    virtual void OnDefeated(Entity& entity, bool quiet) const { (void)entity, (void)quiet; }
    // Plays a row of the character's sound table.
    virtual void PlayCharacterSound(Entity& entity, uint32_t soundRow) const { (void)entity, (void)soundRow; }
    // The character's voice variant: 0 none, 1 the first variant byte set, 2 the second.
    virtual uint32_t GetVoiceVariant(Entity& entity) const
    {
        (void)entity;
        return 0;
    }
    // The stance value of the player's character (1 and 2 let conditional hostiles engage).
    virtual uint32_t GetStanceValue(Entity& entity) const
    {
        (void)entity;
        return 0;
    }
    // The character's 64-bit control flags (0 without a character component).
    virtual uint64_t GetControlFlags(Entity& entity) const
    {
        (void)entity;
        return 0;
    }
    // The row of the object the character holds (its held object's row), or null.
    virtual const DataRow* GetHeldWeaponRow(Entity& entity) const
    {
        (void)entity;
        return nullptr;
    }
    // The character's action slots (null without a character component).
    virtual CharacterSlotBlock* GetSlotBlock(Entity& entity) const
    {
        (void)entity;
        return nullptr;
    }
    // Whether the character shows on screen.
    virtual bool IsOnScreen(Entity& entity) const
    {
        (void)entity;
        return false;
    }
    // Whether the character may take a command now (`flagOnly`: by its flags alone).
    virtual bool IsReadyForCommand(Entity& entity, bool flagOnly) const
    {
        (void)entity, (void)flagOnly;
        return true;
    }
    // Whether the character allows action kind 12.
    virtual bool CanPerformKind12(Entity& entity) const
    {
        (void)entity;
        return true;
    }
    // The character's presentation switch (true: the battle presentation).
    virtual void SetPresentation(Entity& entity, bool battle) const { (void)entity, (void)battle; }
    // How high the entity stands over the ground its probe found; false (nothing written) while
    // the probe has found no ground.
    virtual bool GetHeightAboveGroundProbe(Entity& entity, float* height) const
    {
        (void)entity, (void)height;
        return false;
    }
};

// Installs the implementation (null removes it); the caller keeps it alive while installed.
void SetCharacterSide(const CharacterSide* side);
// The installed implementation when the entity has a character component, else null.
const CharacterSide* GetCharacterSide(const Entity& entity);
// The installed implementation, whatever the entity (null when none is installed).
const CharacterSide* GetCharacterSide();

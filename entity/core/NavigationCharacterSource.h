#pragma once
// NavigationCharacterSource: what a navigation agent reads of the character it steers, and the
// way it listens to the character's body. The character components live above the entity core,
// so they install one source at start-up (SetNavigationCharacterSource); without one an entity
// reads as no character (its position, facing and scene node only). Main thread.
#include "platform/core/Vector3.h"

class CharacterBodyListener;
class Entity;

// The character's state as the agent uses it each frame.
struct NavigationCharacterState {
    bool present = false;          // the entity has a character component
    bool usesGroundPosition = false;  // the character's flag bit 10
    bool jumping = false;          // the character's flag bit 34
    bool locked = false;           // bit 0 of the movement lock
    bool held = false;             // bit 11 of the action restrictions
    bool controlMode = false;      // a control-mode row is present
    bool falling = false;
    bool keepsHoverHeight = false;
    bool canUseLedgeActions = false;
    float gait3Speed = 0.0f;
    float battleSpeedFactor = 1.0f;
    Vector3 facing;                // the character's facing direction
    Vector3 bodyVelocity;          // the body's velocity (horizontal parts used)
};

class NavigationCharacterSource {
public:
    virtual ~NavigationCharacterSource() = default;
    // False (and `out` untouched) when the entity has no character.
    virtual bool Read(const Entity& entity, NavigationCharacterState* out) const = 0;
    // Adds or removes a listener of the character's body (false when there is no body or it
    // already has 10 listeners).
    virtual bool AddBodyListener(Entity& entity, CharacterBodyListener* listener) const = 0;
    virtual void RemoveBodyListener(Entity& entity, CharacterBodyListener* listener) const = 0;
};

// Null removes the source.
void SetNavigationCharacterSource(const NavigationCharacterSource* source);
const NavigationCharacterSource* GetNavigationCharacterSource();

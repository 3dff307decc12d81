#pragma once
// The character components' answer to a navigation agent (NavigationCharacterSource): the
// character's movement state, speeds and facing, and its body's listener list. Installed by
// RegisterCharacterComponentClasses. Main thread.
#include "entity/core/NavigationCharacterSource.h"

class CharacterNavigationSource final : public NavigationCharacterSource {
public:
    bool Read(const Entity& entity, NavigationCharacterState* out) const override;
    bool AddBodyListener(Entity& entity, CharacterBodyListener* listener) const override;
    void RemoveBodyListener(Entity& entity, CharacterBodyListener* listener) const override;

    // The one instance the registration installs.
    static const CharacterNavigationSource& Get();
};

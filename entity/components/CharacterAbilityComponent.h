#pragma once
// CharacterAbilityComponent (component type 42): ties the ability set that a character row
// (data table 26, column 47) names to its character: the set is built and bound when the entity
// is created (CharacterAbilityComponentManager), hears the character's combat events through the
// listener registered with its combat component, is updated every frame and released at
// shutdown. Made by its manager's pool; main thread.
#include "entity/character/CharacterCombatListener.h"
#include "entity/core/Component.h"
#include "gameplay/CharacterAbilitySet.h"

class CharacterCombatComponent;

class CharacterAbilityComponent final : public TypedComponent<CharacterAbilityComponent> {
public:
    CharacterAbilityComponent() : m_listener(this) {}

    // Leaves the combat component's listeners and releases the set's companions.
    void Shutdown(Entity* entity) override;
    // Builds the set of the group, binds it to the entity and joins the combat component's
    // listeners when there is room (at most 64).
    void Attach(uint32_t groupId, Entity& entity);

    CharacterAbilitySet& GetSet() { return m_set; }
    CharacterCombatListener* GetListener() { return &m_listener; }

private:
    // Forwards the combat component's attachment events to the set.
    class Listener final : public CharacterCombatListener {
    public:
        explicit Listener(CharacterAbilityComponent* owner) : m_owner(owner) {}
        void OnActionNotified(uint32_t kind, const DataRow* actionRow) override;

    private:
        CharacterAbilityComponent* m_owner;
    };

    Listener m_listener;
    CharacterAbilitySet m_set;
    CharacterCombatComponent* m_combat = nullptr;
};

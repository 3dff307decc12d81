#pragma once
// CharacterCombatComponent (component type 31): what a character needs to take part in combat and
// what others read of it: its battle parameters (null before its set-up; a null pointer counts as
// not defeated), its team value, the weapon mode byte (2 and 3 armed), a size byte and up to 64
// listeners. So far it holds these for the character components; hit reception, targets and
// battle modes fill it in. Made with the entity by its manager's pool; main thread.
#include <cstdint>

#include "entity/core/Component.h"

class BattleParameters;

class CharacterCombatComponent final : public TypedComponent<CharacterCombatComponent> {
public:
    static constexpr uint32_t kMaxListeners = 64;

    bool IsDefeated() const;
    bool IsArmed() const { return weaponMode == 2 || weaponMode == 3; }
    // Registers a listener while fewer than 64 are; false when the list is full.
    bool AddListener(void* listener);
    uint32_t GetListenerCount() const { return m_listenerCount; }
    // Contact notification: the character touched another character (by entity id) this frame.
    // Each side of a contact is told of the other.
    void NotifyContact(uint32_t otherEntityId);
    uint32_t GetContactCount() const { return m_contactCount; }
    uint32_t GetLastContactId() const { return m_lastContactId; }

    BattleParameters* battleParameters = nullptr;
    uint32_t team = 0;
    uint8_t weaponMode = 0;
    uint8_t sizeByte = 0;

private:
    void* m_listeners[kMaxListeners] = {};
    uint32_t m_listenerCount = 0;
    uint32_t m_contactCount = 0;
    uint32_t m_lastContactId = 0;
};

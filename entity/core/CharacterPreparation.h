#pragma once
// EntityCharacterPreparation: the entity manager's preparation of one queued character creation.
// Its job (on the character lane) makes the character's CharacterAnimationBinding ahead of the
// entity through the character set-up that the animation component installs, and looks up the
// character's file plan. When the character is built its animation component takes the request
// over: the prepared binding becomes the component's and the request's reference to the shared
// resource set is dropped. Requests live in the CharacterPreparationList of the EntityManager.
//
// Threads: the job touches only its own request; taking over and notifying run on the main
// thread and refuse a request whose job is running.
#include <cstdint>
#include <memory>

#include "data/resource/CharacterResourceKey.h"
#include "entity/core/CharacterResourceCache.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/requests/CharacterPreparationList.h"
#include "story/CharacterAnimationBinding.h"

class EntityCharacterPreparation final : public CharacterPreparationRequest {
public:
    // Fills a binding made ahead of its entity for the key and the creation; false when the
    // character's files cannot be planned or a skeleton has not loaded.
    using BindingSetup = bool (*)(const CharacterResourceKey& key, const EntityCreateInfo& request,
                                  CharacterAnimationBinding& binding);
    // Installed by the animation component's class registration; null: no binding is prepared.
    static void SetBindingSetup(BindingSetup setup);

    EntityCreateInfo request;
    CharacterResourceRef resources;
    bool filesRequested = false;
    // The binding the set-up filled; null when none was made or the set-up failed (the entity
    // then binds its own).
    std::unique_ptr<CharacterAnimationBinding> binding;
    // Set once the creation's entity has been built.
    bool entityBuilt = false;

protected:
    bool Build(BackgroundRequestList& list) override;
};

// Taking over the preparation of a creation serial (the animation component, while it binds):
// false when there is none or its job is running; otherwise it is marked taken, its resource
// reference dropped and its prepared binding (possibly null) moved to `binding`.
bool TakeCharacterPreparation(uint32_t creationSerial, std::unique_ptr<CharacterAnimationBinding>* binding);
// Tells the preparation of a creation serial (when there is one) that its entity is built.
void NotifyCharacterPreparationBuilt(uint32_t creationSerial);

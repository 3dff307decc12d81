#pragma once
// CharacterStateComponent (type 12): a character's state machine. So far it owns its battle-
// action controller, which the character-state subsystem supplies; destroying the component
// destroys the controller. Main thread.
#include <memory>

#include "entity/core/Component.h"

// The controller's interface, filled in by the character-state subsystem.
class BattleActionController {
public:
    virtual ~BattleActionController() = default;
};

class CharacterStateComponent final : public TypedComponent<CharacterStateComponent> {
public:
    std::unique_ptr<BattleActionController> battleActionController;
};

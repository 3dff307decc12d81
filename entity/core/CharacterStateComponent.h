#pragma once
// CharacterStateComponent (type 12): a character's state machine. So far it owns its battle-
// action controller, which the character-state subsystem supplies; destroying the component
// destroys the controller. Main thread.
#include <memory>

#include "entity/core/Component.h"

struct DataRow;

// A battle action the controller runs: its row of data table 16 (null: none).
struct BattleAction {
    const DataRow* row = nullptr;
};

// The controller's interface, filled in by the character-state subsystem.
class BattleActionController {
public:
    virtual ~BattleActionController() = default;
    // The battle action running now, or null.
    virtual const BattleAction* GetActiveAction() const { return nullptr; }
};

class CharacterStateComponent final : public TypedComponent<CharacterStateComponent> {
public:
    std::unique_ptr<BattleActionController> battleActionController;
};

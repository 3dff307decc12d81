#pragma once
// CurrentAction: the action record a character is carrying out; its command slot holds the
// command that started it. The character states own the records; main thread.
#include <cstdint>

#include "entity/actor/ActionCommand.h"

struct CurrentAction {
    ActionCommand command;

    // The command row is the default one (key 10 of data table 15, with data).
    static bool HasDefaultCommand(const CurrentAction& action);
    // The action id an issued source stored, when the command is the default row's request for
    // battle action row 3; else 0.
    static uint32_t GetDefaultCommandActionId(const CurrentAction& action);
};

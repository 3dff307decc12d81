#include "entity/actor/CurrentAction.h"

#include "data/tables/DataRow.h"

bool CurrentAction::HasDefaultCommand(const CurrentAction& action)
{
    const DataRow* row = action.command.GetCommandRow();
    uint32_t key = 0;
    return row != nullptr && row->GetData() != nullptr && row->GetKey(&key) && key == ActionCommand::kDefaultCommandRow;
}

uint32_t CurrentAction::GetDefaultCommandActionId(const CurrentAction& action)
{
    const DataRow* row = action.command.GetCommandRow();
    uint32_t key = 0;
    if (row == nullptr || !row->GetKey(&key) || key != ActionCommand::kDefaultCommandRow ||
        action.command.GetRequest().actionRowId != 3) {
        return 0;
    }
    // Where ActionCommandSource::FillRequest keeps the action id.
    return action.command.GetRequest().positionData[0];
}

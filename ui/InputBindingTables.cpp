#include "ui/InputBindingTables.h"

#include "data/tables/DataTableManager.h"
#include "platform/input/InputActionState.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t Word(const void* row, uint32_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(row) + offset, sizeof(value));
    return value;
}

uint8_t Byte(const void* row, uint32_t offset)
{
    return static_cast<const uint8_t*>(row)[offset];
}

uint32_t Modifiers(const void* row, uint32_t first)
{
    return (Byte(row, first) != 0 ? kBindingControl : 0) | (Byte(row, first + 1) != 0 ? kBindingAlt : 0) |
           (Byte(row, first + 2) != 0 ? kBindingShift : 0);
}

uint32_t RemapKey(uint32_t code, uint32_t layoutKind, const InputTableSource& tables)
{
    if (layoutKind < 2 || layoutKind > 6)
        return code;
    const uint32_t rows = tables.rowCount(kKeyRemapTable);
    for (uint32_t position = 0; position < rows; ++position) {
        const void* row = tables.rowAt(kKeyRemapTable, position);
        if (row != nullptr && Word(row, 4) == code)
            return Word(row, 8 + (layoutKind - 2) * 4);
    }
    return code;
}

}  // namespace

const InputTableSource& DataTableInputSource()
{
    static const InputTableSource source{GetTableRowData, GetTableRowDataAt, GetTableRowCount};
    return source;
}

uint32_t KeyboardLayoutKind(uint32_t layoutId, const InputTableSource& tables)
{
    char name[16];
    std::snprintf(name, sizeof(name), "#%08X", layoutId);
    const uint32_t rows = tables.rowCount(kKeyboardLayoutTable);
    for (uint32_t position = 1; position < rows; ++position) {
        const void* row = tables.rowAt(kKeyboardLayoutTable, position);
        if (row == nullptr || Word(row, 8) == 0)
            continue;
        const char* rowName = static_cast<const char*>(row) + Word(row, 4);
        if (std::strncmp(rowName, name, sizeof(name)) == 0)
            return Word(row, 8);
    }
    const void* first = rows != 0 ? tables.rowAt(kKeyboardLayoutTable, 0) : nullptr;
    return first != nullptr ? Word(first, 8) : 1;
}

void WriteInputBindings(InputActionState& state, uint32_t padLayout, uint32_t layoutKind,
                        const InputTableSource& tables)
{
    if (padLayout > 5)
        padLayout = 0;
    for (uint32_t action = 1; action < InputActionState::kActionCount; ++action) {
        InputBinding* bindings = state.Action(action).bindings;
        const void* row = tables.rowById(kActionTable, action);
        if (row == nullptr) {
            for (uint32_t i = 0; i < 3; ++i)
                bindings[i].source = 0;
            continue;
        }
        bindings[0].source = Word(row, 4 + padLayout * 4) | (Byte(row, 40 + padLayout) != 0 ? kBindingLongPress : 0);
        for (uint32_t slot = 1; slot <= 2; ++slot) {
            const uint32_t code = RemapKey(Word(row, 24 + slot * 4) & kBindingCodeMask, layoutKind, tables);
            bindings[slot].source = code != 0 ? code | Modifiers(row, 46 + (slot - 1) * 3) : 0;
        }
    }
    state.rebindRequest = 1;
}

#pragma once
// The input actions' bindings from the data tables: the action table (348) gives each action
// 1..204 its pad binding for the pad layout and its two key bindings; the keyboard layout table
// (1179) names the layout kind of a system keyboard layout, and the key remap table (1180)
// moves key codes for the other layout kinds. Main thread only.
//
// Records (byte offsets of the row's data record):
//   348:  +4..+24 the pad code of pad layouts 0..5; +28, +32 the key codes of key slots 1 and
//         2; +36 the name offset; +40..+45 per pad layout: non-zero adds the long-press flag;
//         +46..+48 slot 1's Ctrl, Alt and Shift bytes, +49..+51 slot 2's; +56..+59 device bytes.
//   1179: +4 the offset of the layout name ("#%08X"), +8 the layout kind (row 0: the default).
//   1180: +4 the base key code, +8..+24 its code for layout kinds 2..6.
#include <cstdint>

class InputActionState;

constexpr uint32_t kActionTable = 348;
constexpr uint32_t kKeyboardLayoutTable = 1179;
constexpr uint32_t kKeyRemapTable = 1180;

// Where the rows come from (the data tables by default; tests give their own).
struct InputTableSource {
    const void* (*rowById)(uint32_t table, uint32_t id);
    const void* (*rowAt)(uint32_t table, uint32_t position);
    uint32_t (*rowCount)(uint32_t table);
};
const InputTableSource& DataTableInputSource();

// The layout kind (1 = the base layout) of the system keyboard layout `layoutId`.
uint32_t KeyboardLayoutKind(uint32_t layoutId, const InputTableSource& tables);
// Writes every action's pad binding for `padLayout` (0..5) and its two key bindings, remapped
// for `layoutKind`, and requests the rebind pass. Actions without a row keep no binding.
void WriteInputBindings(InputActionState& state, uint32_t padLayout, uint32_t layoutKind,
                        const InputTableSource& tables);

#pragma once
// ProgressStateComponent: lets an entity show the state the saved progress gives it, through a
// 16-byte progress key computed from the entity's character variant row (data table 482). So far
// it holds the key and computes it; the character component fills its own key the same way.
// Main thread.
#include <cstdint>

#include "entity/core/Component.h"

struct DataRow;

class ProgressStateComponent final : public TypedComponent<ProgressStateComponent> {
public:
    // key = {the variant row's two keys, columns 2 and 3 of the data table 1000 row chosen by
    // the row's progress slot (column 39), its key (column 40) and the slot's saved value}. False
    // with `key` unchanged when the row is missing, names no key, the saved value is 0, the slot's
    // condition does not hold or no such row exists.
    static bool ComputeKey(const DataRow* variantRow, uint32_t key[4]);

    uint32_t progressKey[4] = {};
    const DataRow* variantRow = nullptr;
};

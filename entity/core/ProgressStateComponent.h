#pragma once
// ProgressStateComponent (type 55): lets an entity defined by a data table 540 row show the state
// the saved story progress gives it, through a 16-byte progress key computed at preparation from
// the entity's character variant row (data table 482). The entity's AnimationComponent chooses its
// look by the key; the progress refresh recomputes it from `variantRow` to find entities whose
// state has changed. Made and destroyed by its manager (ProgressStateComponentManager). Main
// thread.
#include <cstdint>

#include "entity/core/Component.h"

struct DataRow;

class ProgressStateComponent final : public TypedComponent<ProgressStateComponent> {
public:
    // key = {the variant row's two keys, columns 2 and 3 of the data table 1000 row chosen by
    // the row's progress slot (column 39), its key (column 40) and the slot's saved value}. False
    // with `key` unchanged when the row is missing, names no key, the saved value is 0, the slot's
    // condition (data table 999) does not hold or no such row exists.
    static bool ComputeKey(const DataRow* variantRow, uint32_t key[4]);

    // With an AnimationComponent on the entity: the key of its variant row; otherwise it stays 0.
    bool Prepare(const ComponentBuildContext& context) override;
    // Remembers the variant row of the entity's definition rows for the progress refresh.
    bool Initialize(const ComponentBuildContext& context) override;

    uint32_t progressKey[4] = {};
    const DataRow* variantRow = nullptr;
};

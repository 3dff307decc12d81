#pragma once
// The ids that the running quests bring into play: each quest's area value (column 36 of its row;
// the first 10 quests in key order that have one) names a row of table 919 whose id list is
// gathered, at most 20 ids, zeros skipped. Main thread only.
#include <cstdint>

struct IdList20 {
    static constexpr uint64_t kCapacity = 20;
    uint64_t count = 0;
    int32_t ids[kCapacity] = {};
};

void RefreshQuestAreaIds(IdList20& list);

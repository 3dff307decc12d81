#pragma once
// AchievementDefinitionQuery: what the achievement service asks of the game about the
// achievements its data defines, so that the service never reads a data table itself. The game's
// achievement world system implements it and registers it in the service's AchievementRules once
// its data is ready. Every lookup answers false when it has no answer (no table, no row) and
// leaves its output alone then. Main thread.
#include <cstdint>
#include <vector>

class AchievementDefinitionQuery {
public:
    // Appends the ids of every defined achievement, in table order.
    virtual bool CollectAllIds(std::vector<uint32_t>* ids) = 0;
    // As CollectAllIds, only the achievements of that group (the stat they watch).
    virtual bool CollectIdsOfGroup(int32_t group, std::vector<uint32_t>* ids) = 0;
    // The storefront's id text of the achievement, owned by the game data.
    virtual bool GetName(uint32_t id, const char** name) = 0;
    virtual bool GetGroup(uint32_t id, int32_t* group) = 0;
    // The achievement's bit index in the storefront's list.
    virtual bool GetStoreIndex(uint32_t id, int32_t* index) = 0;
    // The comparison of the achievement's rule, handed out unchanged.
    virtual bool GetColumn6(uint32_t id, int32_t* value) = 0;
    // The threshold as the data writes it, and read as a decimal number.
    virtual bool GetValueText(uint32_t id, const char** text) = 0;
    virtual bool GetValue64(uint32_t id, int64_t* value) = 0;
    virtual bool GetValue(uint32_t id, int32_t* value) = 0;
    // The achievement counts for completion.
    virtual bool IsFlagged(uint32_t id) = 0;

protected:
    ~AchievementDefinitionQuery() = default;
};

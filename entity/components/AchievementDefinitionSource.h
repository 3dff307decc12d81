#pragma once
// AchievementDefinitionSource: the world system that answers the achievement service's questions
// about the achievements defined by the rows of data table 691 (ids 1 to 1094 with a non-empty
// name), so that the service never reads the table itself. When the world's data is ready it
// registers itself with the service's rules and, when the service is already waiting for
// definitions, lets it read them at once. One instance, made by the world-system builder and
// reached through g_achievementDefinitionSource until its destructor clears it. Main thread.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"
#include "online/AchievementDefinitionQuery.h"

struct DataRow;

class AchievementDefinitionSource final : public WorldObject<AchievementDefinitionSource>,
                                          public AchievementDefinitionQuery {
public:
    static constexpr uint32_t kTable = 691;
    static constexpr uint32_t kFirstId = 1;
    static constexpr uint32_t kLastId = 1094;

    AchievementDefinitionSource() = default;
    ~AchievementDefinitionSource() override;

    // Registers with the achievement service when the online services exist; always true.
    bool OnDataReady() override { return OnReady(); }
    bool OnReady();

    bool CollectAllIds(std::vector<uint32_t>* ids) override;
    bool CollectIdsOfGroup(int32_t group, std::vector<uint32_t>* ids) override;
    bool GetName(uint32_t id, const char** name) override;
    bool GetGroup(uint32_t id, int32_t* group) override;
    bool GetStoreIndex(uint32_t id, int32_t* index) override;
    bool GetColumn6(uint32_t id, int32_t* value) override;
    bool GetValueText(uint32_t id, const char** text) override;
    // The text read as a decimal number (blanks, a sign, digits up to the first other
    // character; 0 without digits), held to the 32-bit range.
    bool GetValue64(uint32_t id, int64_t* value) override;
    bool GetValue(uint32_t id, int32_t* value) override;
    bool IsFlagged(uint32_t id) override;

    // The number a value text stands for, as GetValue reads it.
    static int32_t ParseValue(const char* text);

private:
    bool Collect(bool byGroup, int32_t group, std::vector<uint32_t>* ids) const;
    bool ReadWord(uint32_t id, uint32_t column, int32_t* value) const;
    bool ReadText(uint32_t id, uint32_t column, const char** text) const;
};

extern AchievementDefinitionSource* g_achievementDefinitionSource;

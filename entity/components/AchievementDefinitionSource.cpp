#include "entity/components/AchievementDefinitionSource.h"

#include <cstdint>
#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/OriginRows.h"
#include "online/AchievementService.h"
#include "online/OnlineServices.h"

AchievementDefinitionSource* g_achievementDefinitionSource = nullptr;

namespace {

// Columns of a data table 691 row.
constexpr uint32_t kNameColumn = 1;
constexpr uint32_t kGroupColumn = 5;
constexpr uint32_t kColumn6 = 6;
constexpr uint32_t kValueColumn = 7;
constexpr uint32_t kStoreIndexColumn = 8;
constexpr uint32_t kFlagColumn = 10;

// The row of an achievement with its record, or null.
const DataRow* FindDefinitionRow(const DataTable& table, uint32_t id)
{
    const DataRow* row = table.FindRow(id);
    return row != nullptr && row->GetData() != nullptr ? row : nullptr;
}

}  // namespace

AchievementDefinitionSource::~AchievementDefinitionSource()
{
    if (g_achievementDefinitionSource == this) {
        g_achievementDefinitionSource = nullptr;
    }
}

bool AchievementDefinitionSource::OnReady()
{
    AchievementService* service = AchievementService::Get();
    if (OnlineServices::Get() == nullptr || service == nullptr) {
        return true;
    }
    service->Rules().source = this;
    service->Rules().ready = true;
    if (service->GetState() == AchievementService::kInitialised) {
        (void)service->SyncDefinitions();
    }
    return true;
}

bool AchievementDefinitionSource::Collect(bool byGroup, int32_t group, std::vector<uint32_t>* ids) const
{
    const DataTable* table = FindUsableTable(kTable);
    if (table == nullptr) {
        return false;
    }
    for (uint64_t i = 0; i < table->RowCount(); ++i) {
        const DataRow* row = table->GetRowAt(i);
        if (row == nullptr) {
            return false;
        }
        uint32_t key = 0;
        if (!row->GetKey(&key)) {
            key = 0;
        }
        if (key < kFirstId || key > kLastId || row->GetText(kNameColumn * 4, *table)[0] == '\0') {
            continue;
        }
        if (byGroup && static_cast<int32_t>(RowWord(row, kGroupColumn)) != group) {
            continue;
        }
        ids->push_back(key);
    }
    return true;
}

bool AchievementDefinitionSource::CollectAllIds(std::vector<uint32_t>* ids)
{
    return Collect(false, 0, ids);
}

bool AchievementDefinitionSource::CollectIdsOfGroup(int32_t group, std::vector<uint32_t>* ids)
{
    return Collect(true, group, ids);
}

bool AchievementDefinitionSource::ReadWord(uint32_t id, uint32_t column, int32_t* value) const
{
    const DataTable* table = FindUsableTable(kTable);
    const DataRow* row = table != nullptr ? FindDefinitionRow(*table, id) : nullptr;
    if (row == nullptr) {
        return false;
    }
    *value = static_cast<int32_t>(RowWord(row, column));
    return true;
}

bool AchievementDefinitionSource::ReadText(uint32_t id, uint32_t column, const char** text) const
{
    const DataTable* table = FindUsableTable(kTable);
    const DataRow* row = table != nullptr ? FindDefinitionRow(*table, id) : nullptr;
    if (row == nullptr) {
        return false;
    }
    *text = row->GetText(column * 4, *table);
    return true;
}

bool AchievementDefinitionSource::GetName(uint32_t id, const char** name)
{
    return ReadText(id, kNameColumn, name);
}

bool AchievementDefinitionSource::GetGroup(uint32_t id, int32_t* group)
{
    return ReadWord(id, kGroupColumn, group);
}

bool AchievementDefinitionSource::GetStoreIndex(uint32_t id, int32_t* index)
{
    return ReadWord(id, kStoreIndexColumn, index);
}

bool AchievementDefinitionSource::GetColumn6(uint32_t id, int32_t* value)
{
    return ReadWord(id, kColumn6, value);
}

bool AchievementDefinitionSource::GetValueText(uint32_t id, const char** text)
{
    return ReadText(id, kValueColumn, text);
}

int32_t AchievementDefinitionSource::ParseValue(const char* text)
{
    // The data's digit strings can be longer than any 32-bit number: the value is held at the
    // range's ends rather than wrapping, so an overlong threshold still means "very large".
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const int64_t limit = negative ? -int64_t(INT32_MIN) : int64_t(INT32_MAX);
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit) {
            magnitude = limit;
        }
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

bool AchievementDefinitionSource::GetValue(uint32_t id, int32_t* value)
{
    const char* text = nullptr;
    if (!ReadText(id, kValueColumn, &text)) {
        return false;
    }
    *value = ParseValue(text);
    return true;
}

bool AchievementDefinitionSource::GetValue64(uint32_t id, int64_t* value)
{
    int32_t narrow = 0;
    if (!GetValue(id, &narrow)) {
        return false;
    }
    *value = narrow;
    return true;
}

bool AchievementDefinitionSource::IsFlagged(uint32_t id)
{
    int32_t flag = 0;
    return ReadWord(id, kFlagColumn, &flag) && flag != 0;
}

#include "entity/scene/QuestObjectSettings.h"

#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/scene/SceneRows.h"
#include "entity/scene/NodeScriptMessage.h"
#include "entity/scene/ScriptNode.h"
#include "entity/scene/ScriptNodeWalks.h"
#include "story/QuestManager.h"
#include "story/ScriptSystem.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr uint32_t kSettingsTable = 473;
constexpr uint32_t kSlotTable = 379;




EntityReference ObjectKey(int32_t layoutId)
{
    EntityReference key;
    key.id = layoutId;
    key.kind = EntityReference::kKindLayoutId;
    return key;
}

void SendSlotValue(int32_t layoutId, int32_t slot, int32_t slotValue, uint32_t value)
{
    NodeScriptMessage(QuestObjectSettings::kSlotValueMessage, ObjectKey(layoutId)).Add(slot).Add(slotValue).Add(1).Send(value);
}

// The flag byte: 0x20 says that bit 1 is given, bit 1 carries its value.
void SendObjectFlags(int32_t layoutId, bool bit1, uint32_t value)
{
    NodeScriptMessage(QuestObjectSettings::kObjectFlagsMessage, ObjectKey(layoutId)).Add(bit1 ? 0x22 : 0x20).Send(value);
}

// Calls `visit` for every row of every setting group of the tree.
template <class Visit>
void ForEachSettingRow(ScriptNode& root, Visit&& visit)
{
    WalkSubtree(root, [&](ScriptNode& node) {
        if (node.settingGroups == nullptr) {
            return true;
        }
        for (uint32_t g = 0; g < node.settingGroups->count; ++g) {
            const SettingGroup& group = node.settingGroups->groups[g];
            for (uint64_t r = 0; r < group.rowCount; ++r) {
                visit(group.rows[r]);
            }
        }
        return true;
    });
}

}  // namespace

SettingGroup* SettingGroupList::Find(int32_t groupId)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (groups[i].groupId == groupId) {
            return &groups[i];
        }
    }
    return nullptr;
}

int32_t SettingSlot(int32_t modelId, int32_t slotValue)
{
    DataTable* table = FindSceneTable(kSlotTable);
    const DataRow* row = table != nullptr ? table->FindRowByPair(uint32_t(modelId), uint32_t(slotValue)) : nullptr;
    return SceneRowInt(row, 3);
}

void QuestObjectSettings::Build()
{
    DataTable* table = FindSceneTable(kSettingsTable);
    if (owner == nullptr || table == nullptr) {
        return;
    }
    bool added = false;
    // Rows of this table are grouped by their first key: one position per group.
    const uint64_t positions = table->RowCount();
    for (uint64_t position = 0; position < positions; ++position) {
        const DataRow* first = table->GetRowAt(position);
        uint32_t groupId = 0;
        if (first == nullptr || !first->GetKeyPair(&groupId, nullptr)) {
            continue;
        }
        const DataRowSpan rows = table->GetGroupRows(groupId);
        const int32_t firstLayout = SceneRowInt(first, 1);
        const bool usable = first->GetData() != nullptr && firstLayout != 0 && g_placedObjectRegistry != nullptr &&
                            g_placedObjectRegistry->FindPartChecked(uint32_t(firstLayout)) != nullptr;
        if (!usable) {
            continue;
        }
        if (owner->settingGroups == nullptr) {
            owner->settingGroups = std::make_unique<SettingGroupList>();
        }
        SettingGroupList& list = *owner->settingGroups;
        if (list.count >= SettingGroupList::kMaxGroups) {
            break;
        }
        SettingGroup& group = list.groups[list.count++];
        group = SettingGroup{};
        group.groupId = int32_t(groupId);
        for (uint32_t i = 0; i < rows.count; ++i) {
            const DataRow* row = &rows.first[i];
            if (row->GetData() != nullptr && SceneRowInt(row, 1) != 0 && group.rowCount < SettingGroup::kMaxRows) {
                group.rows[group.rowCount++] = row;
            }
        }
        added = true;
    }
    if (added) {
        flags = value == -1 ? (flags & ~(kBuilt | kHasValue)) | kBuilt : flags | kBuilt | kHasValue;
        flags = (flags & ~kCleared) | kBuiltOnce;
    }
}

void QuestObjectSettings::SetActive(bool on)
{
    if ((flags & kBuilt) == 0 || ((flags & kActive) != 0) == on || owner == nullptr) {
        return;
    }
    flags = on ? flags | kActive : flags & ~kActive;
    if (g_scriptSystem == nullptr) {
        return;
    }
    ObjectInstanceTable& instances = g_scriptSystem->GetObjectInstances();
    ForEachSettingRow(*owner, [&](const DataRow* row) {
        const uint32_t layoutId = uint32_t(SceneRowInt(row, 1));
        const bool keep = on && SceneRowByte(row, 37) == 0;
        const bool sends = SceneRowByte(row, 38) != 0;
        if ((flags & kHasValue) != 0 && keep) {
            instances.FindOrCreate(layoutId).held = true;
        }
        if ((flags & kBuiltOnce) != 0) {
            instances.Operate(layoutId, 3, on);
        }
        if ((flags & kCleared) != 0) {
            instances.Operate(layoutId, 1, on);
        }
        if (sends) {
            instances.Operate(layoutId, 4, on);
        }
        if ((flags & kHasValue) != 0 && !keep) {
            if (ObjectInstance* instance = instances.Find(layoutId)) {
                instance->held = false;
            }
        }
        if (sends && on) {
            const ObjectInstance* instance = instances.Find(layoutId);
            const bool shown = instance != nullptr && (instance->stateBits & 8u) != 0 && (instance->modelFlags & 0x20u) != 0;
            if (!shown) {
                SendObjectFlags(int32_t(layoutId), SceneRowByte(row, 39) == 0, 0);
            }
        }
    });
}

void QuestObjectSettings::ApplyByProgress()
{
    if (owner == nullptr) {
        return;
    }
    struct Setting {
        int32_t owner = 0;
        int32_t questId = 0;
        int32_t step = 0;
        int32_t slotValue = 0;
        uint8_t sendFlags = 0;
        uint8_t secondFlag = 0;
    };
    std::map<std::pair<int32_t, int32_t>, Setting> settings;
    ForEachSettingRow(*owner, [&](const DataRow* row) {
        const int32_t questId = SceneRowInt(row, 7);
        if (questId == 0) {
            return;
        }
        const int32_t step = SceneRowInt(row, 8);
        const bool applies = g_questManager != nullptr &&
                             (g_questManager->IsCompleteOrPast(questId, step) || g_questManager->IsAtStep(questId, step));
        if (!applies) {
            return;
        }
        const int32_t slotValue = SceneRowInt(row, 2);
        const std::pair<int32_t, int32_t> key{SceneRowInt(row, 1), SettingSlot(SceneRowInt(row, 6), slotValue)};
        auto it = settings.find(key);
        if (it != settings.end() && !(it->second.questId == questId && step > it->second.step)) {
            return;
        }
        settings[key] = Setting{value, questId, step, slotValue, SceneRowByte(row, 38), SceneRowByte(row, 39)};
    });
    for (const auto& [key, setting] : settings) {
        if (setting.slotValue == 0) {
            continue;
        }
        SendSlotValue(key.first, key.second, setting.slotValue, 1);
        if (setting.sendFlags != 0) {
            SendObjectFlags(key.first, setting.secondFlag != 0, 1);
        }
    }
}

bool QuestObjectSettings::ApplyGroup(int32_t groupId)
{
    if (groupId == 0 || (flags & kBuilt) == 0 || owner == nullptr || owner->settingGroups == nullptr) {
        return false;
    }
    const SettingGroup* group = owner->settingGroups->Find(groupId);
    if (group == nullptr) {
        return false;
    }
    for (uint64_t r = 0; r < group->rowCount; ++r) {
        const DataRow* row = group->rows[r];
        const int32_t slotValue = SceneRowInt(row, 2);
        if (slotValue != 0) {
            SendSlotValue(SceneRowInt(row, 1), SettingSlot(SceneRowInt(row, 6), slotValue), slotValue, 0);
        }
        if (SceneRowByte(row, 38) != 0) {
            SendObjectFlags(SceneRowInt(row, 1), SceneRowByte(row, 39) != 0, 0);
        }
    }
    return true;
}

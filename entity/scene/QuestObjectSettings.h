#pragma once
// QuestObjectSettings: switches the placed objects of a scene script's map by quest progress. The
// rows of data table 473 name placed objects in groups with a slot value and flags; the settings
// turn them into object-instance switches and into slot-value and object-flags messages to the
// scripts: when the scene script starts (Build), when it becomes active or inactive (SetActive),
// once after activation (ApplyByProgress) and when an event names a group (ApplyGroup). Embedded
// in its scene script; main thread only.
#include <cstdint>

class DataRow;
class ScriptNode;

// A group of table-473 rows (at most 80) with its id.
struct SettingGroup {
    static constexpr uint32_t kMaxRows = 80;
    uint64_t rowCount = 0;
    const DataRow* rows[kMaxRows] = {};
    int32_t groupId = 0;
};

// The groups of a script node (at most 32).
struct SettingGroupList {
    static constexpr uint32_t kMaxGroups = 32;
    uint32_t count = 0;
    SettingGroup groups[kMaxGroups];

    void Clear() { count = 0; }
    SettingGroup* Find(int32_t groupId);
};

class QuestObjectSettings {
public:
    static constexpr uint32_t kBuilt = 1u << 0;
    static constexpr uint32_t kActive = 1u << 1;
    static constexpr uint32_t kCleared = 1u << 2;
    static constexpr uint32_t kBuiltOnce = 1u << 3;
    static constexpr uint32_t kHasValue = 1u << 4;
    // Script message kinds.
    static constexpr uint32_t kObjectFlagsMessage = 5;
    static constexpr uint32_t kSlotValueMessage = 7;

    void Build();
    void SetActive(bool on);
    void ApplyByProgress();
    bool ApplyGroup(int32_t groupId);

    ScriptNode* owner = nullptr;  // the scene script's root node (holds the group list)
    int32_t value = -1;
    uint32_t flags = 0;
};

// The slot of a row's model and slot value: column 3 of table 379 (0 without a row).
int32_t SettingSlot(int32_t modelId, int32_t slotValue);

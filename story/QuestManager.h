#pragma once
// QuestManager: the quests. One instance, created by the world-system builder and reached through
// g_questManager from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include "game/world/WorldObject.h"

#include <cstdint>
#include <map>

struct DataRow;
#include <vector>

// The quest manager's timed part: advanced by the frame's seconds while a timed quest step runs.
struct QuestTimedPart {
    float elapsed = 0.0f;

    void Advance(float seconds) { elapsed += seconds; }
};

class QuestManager : public WorldObject<QuestManager> {
public:
    QuestManager() = default;
    ~QuestManager() override;

    // Where the main quest stands (0 before it starts); the crash report prints it.
    uint32_t MainQuestSequence() const { return m_mainQuestSequence; }
    void SetMainQuestSequence(uint32_t sequence) { m_mainQuestSequence = sequence; }

    // State bits: 0 and 3 a timed part is active (3: paused), 1 updating. Flag bit 9: do not
    // advance.
    static constexpr uint32_t kStateTimed = 1u << 0;
    static constexpr uint32_t kStateUpdating = 1u << 1;
    static constexpr uint32_t kStateTimedPaused = 1u << 3;
    static constexpr uint32_t kFlagHoldTimedPart = 1u << 9;

    // The quests by key, each with its data row (null: none).
    void AddQuest(uint32_t key, const DataRow* row) { m_quests[key] = row; }
    void RemoveQuest(uint32_t key) { m_quests.erase(key); }
    const std::map<uint32_t, const DataRow*>& GetQuests() const { return m_quests; }

    uint32_t stateWord = 0;
    uint32_t flags = 0;
    QuestTimedPart timedPart;

    // Quest progress as the game data records it: complete, or the step the quest stands at.
    void SetQuestProgress(int32_t questId, bool complete, int32_t step) { m_progress[questId] = {complete, step}; }
    // Complete, or in progress past the step.
    bool IsCompleteOrPast(int32_t questId, int32_t step) const;
    bool IsAtStep(int32_t questId, int32_t step) const;

    // Non-null while a quest display is pending (deferred encounter notices wait for it).
    const void* pendingDisplay = nullptr;
    // The location id of an accepted quest whose row has the override flag (0: none).
    int32_t overrideLocation = 0;
    // True when an override exists; writes its location id.
    bool FindQuestOverride(int32_t* location) const
    {
        if (overrideLocation == 0) {
            return false;
        }
        if (location != nullptr) {
            *location = overrideLocation;
        }
        return true;
    }
    // The current location value.
    int32_t locationValue = 0;
    // The layout ids of the current objectives.
    std::vector<uint32_t> objectives;

private:
    struct Progress {
        bool complete = false;
        int32_t step = 0;
    };
    uint32_t m_mainQuestSequence = 0;
    std::map<uint32_t, const DataRow*> m_quests;
    std::map<int32_t, Progress> m_progress;
};

extern QuestManager* g_questManager;

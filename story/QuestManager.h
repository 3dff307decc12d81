#pragma once
// QuestManager: the quests. One instance, created by the world-system builder and reached through
// g_questManager from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include "game/world/WorldObject.h"

#include <cstdint>

class QuestManager : public WorldObject<QuestManager> {
public:
    QuestManager() = default;
    ~QuestManager() override;

    // Where the main quest stands (0 before it starts); the crash report prints it.
    uint32_t MainQuestSequence() const { return m_mainQuestSequence; }
    void SetMainQuestSequence(uint32_t sequence) { m_mainQuestSequence = sequence; }

private:
    uint32_t m_mainQuestSequence = 0;
};

extern QuestManager* g_questManager;

#pragma once
// QuestManager: the quests. One instance, created by the world-system builder and reached through
// g_questManager from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include "game/world/WorldObject.h"

class QuestManager : public WorldObject<QuestManager> {
public:
    QuestManager() = default;
    ~QuestManager() override;
};

extern QuestManager* g_questManager;

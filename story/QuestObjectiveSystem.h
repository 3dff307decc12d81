#pragma once
// QuestObjectiveSystem: quest objective evaluation. One instance, created by the world-system
// builder and reached through g_questObjectiveSystem from then until the builder's destroy pass;
// its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class QuestObjectiveSystem : public WorldObject<QuestObjectiveSystem> {
public:
    QuestObjectiveSystem() = default;
    ~QuestObjectiveSystem() override;
};

extern QuestObjectiveSystem* g_questObjectiveSystem;

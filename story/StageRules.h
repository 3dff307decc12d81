#pragma once
// StageRules: the stage rules. One instance, created by the world-system builder and reached
// through g_stageRules from then until the builder's destroy pass; its world-system operations do
// nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class StageRules : public WorldObject<StageRules> {
public:
    StageRules() = default;
    ~StageRules() override;

    // Events from scripts (5: the scene's result should be shown); the last one is kept.
    void SendEvent(int32_t event) { lastEvent = event; }
    // The stage result shows in state 3 while its result object lives.
    bool IsShowingResult() const { return state == 3 && hasResultObject; }

    int32_t state = 0;
    bool hasResultObject = false;
    int32_t lastEvent = 0;
    // The stage's current count (counter notices show it plus one).
    int32_t currentCount = 0;
    // An event of the stage's condition list (kind, argument); the conditions that listen to it
    // belong to the stage's rules, which keep the last one.
    void NotifyCondition(uint32_t kind, uint32_t argument)
    {
        lastConditionKind = kind;
        lastConditionArgument = argument;
    }
    uint32_t lastConditionKind = 0;
    uint32_t lastConditionArgument = 0;
};

extern StageRules* g_stageRules;

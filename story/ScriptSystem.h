#pragma once
// ScriptSystem: the scripts. One instance, created by the world-system builder and reached through
// g_scriptSystem from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include "game/world/WorldObject.h"

class ScriptSystem : public WorldObject<ScriptSystem> {
public:
    ScriptSystem() = default;
    ~ScriptSystem() override;
};

extern ScriptSystem* g_scriptSystem;

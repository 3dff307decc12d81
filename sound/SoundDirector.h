#pragma once
// SoundDirector: the game side of sound: music layers, menu music, emitters and sound-state
// requests. One instance, created by the world-system builder and reached through g_soundDirector
// from then until the builder's destroy pass; its world-system operations do nothing yet. Main
// thread only.
#include "game/world/WorldObject.h"

class SoundDirector : public WorldObject<SoundDirector> {
public:
    SoundDirector() = default;
    ~SoundDirector() override;
};

extern SoundDirector* g_soundDirector;

#pragma once
// PositionalSoundEngine: the positional layout of the sound engine output: where the listener
// stands. There is no engine behind it yet: it keeps the last listener position it was sent.
// One instance when sound output runs, reached through g_positionalSoundEngine. Main thread.
#include "platform/core/Result.h"

class PositionalSoundEngine {
public:
    // The current listener position; false while none is known.
    bool GetListenerPosition(float out[3]) const;
    // Posts a new listener position to the engine.
    Result SetListenerPosition(const float position[3]);

private:
    float m_listener[3] = {};
    bool m_hasListener = false;
};

extern PositionalSoundEngine* g_positionalSoundEngine;

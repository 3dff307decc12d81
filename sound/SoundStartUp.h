#pragma once
// The sound start-up: creates the sound manager. Voice packs, language rules and the sound
// resource kinds join here once the sound engine exists.
#include "platform/core/Result.h"

// 0x96020000 when the sound manager exists already or cannot be allocated.
Result StartSound();

// Test setting: the result of the next StartSound.
void SetNextStartSoundResult(Result result);

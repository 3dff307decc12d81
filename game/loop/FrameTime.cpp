#include "game/loop/FrameTime.h"

#include "platform/core/Clock.h"

int64_t ReadFrameClock() { return GetClockTime(); }

#pragma once
// Frame-step registration helpers shared by the component managers that step their components
// in frame phases. Main thread (registration happens in Initialize and Release).
#include <initializer_list>

#include "game/loop/FrameStep.h"

class EventJob;

// Unregisters every one of the steps that is still bound to `owner` (a step another owner took
// over meanwhile is left alone).
void UnregisterStepsOf(const void* owner, std::initializer_list<FrameStep> steps);

// Starts the job on the game's worker pool, or runs it here without one (or when the pool will
// not take it); true when it runs on a worker (and must be waited for).
bool StartOnGamePool(EventJob& job);

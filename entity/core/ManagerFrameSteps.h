#pragma once
// Frame-step registration helpers shared by the component managers that step their components
// in frame phases. Main thread (registration happens in Initialize and Release).
#include <initializer_list>

#include "game/loop/FrameStep.h"

// Unregisters every one of the steps that is still bound to `owner` (a step another owner took
// over meanwhile is left alone).
void UnregisterStepsOf(const void* owner, std::initializer_list<FrameStep> steps);

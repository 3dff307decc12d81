#pragma once
// What each frame step of the schedule is bound to. A system attaches its operation to its
// step (usually in its Initialize, before the frame graph is built); steps nobody attached run
// a stand-in that does nothing, in the form the schedule gives the step, so every node of the
// graph is bound from the first frame. Main thread, start-up only.
#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStep.h"

// False for an unbound delegate or a step out of range.
bool RegisterFrameStep(FrameStep step, const FrameDelegate& delegate);
void UnregisterFrameStep(FrameStep step);
void ClearFrameStepRegistrations();
// The registered delegate of the step, or null.
const FrameDelegate* FindFrameStep(FrameStep step);

// A delegate of the given form whose target does nothing.
FrameDelegate StandInFrameStep(DelegateForm form);

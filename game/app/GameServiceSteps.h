#pragma once
// The game application's service steps: small frame steps that serve other systems once per
// frame (the request and save work with the blocking-task gate, the positional sound listener,
// and the sound, character-physics, effect and graphics-parameter steps, which do nothing until
// their systems exist). The game loop binds them before it builds the frame phase graph and
// unbinds them at shutdown. Main thread.
class DeltaTimer;

void RegisterGameServiceSteps();
void UnregisterGameServiceSteps();

// Phase 117: the request list's loaded requests are completed, the per-frame save work done, then the blocking-task gate: a finished handler is cleared,
// and with no handler left the hold (flag 5) and the UI flow's blocking end.
void ProcessRequestsAndSaves(DeltaTimer& timer);
// Phase 290: the positional-sound listener follows the controlled character, or stays where the
// engine has it when there is none.
void UpdatePositionalListener(DeltaTimer& timer);
// Phase 338: every listed movie player takes its step.
void UpdateMoviePlayers(DeltaTimer& timer);

#pragma once
// The game loop's own frame steps: small steps that belong to no single world system. They open,
// close and settle the budgeted background request lists, run the UI frame update exactly once
// per frame, run the script, AI, query and entity-link updates in their fixed orders, and start
// and wait for the collision and effect managers' background jobs. The frame graph binds them to
// their schedule entries (BindGameFrameStep); each takes the node's copy of the frame timer. A
// missing world system makes its part of a step do nothing. Main thread.
#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStep.h"

class DeltaTimer;
class GameLoop;

// Binds the steps above to `step`'s entry; false for steps that are not among them.
bool BindGameFrameStep(FrameStep step, GameLoop& loop, FrameDelegate& out);

// The frame's scaled seconds: delta times time scale over the clock's 300000 units a second.
float ScaledSeconds(const DeltaTimer& timer);

// Phase 105: the entity manager's render-model and model-set lists run unlimited again and their
// deferred requests are queued anew.
void OpenBackgroundRequestLists(DeltaTimer& timer);
// Phase 318: the resource cache and the two lists become budget-limited until phase 105.
void CloseBackgroundRequestLists(DeltaTimer& timer);
// Phase 362: waits for the resource cache's jobs and the lists' running requests, then the
// lists' clean-up.
void FinishBackgroundRequestLists(DeltaTimer& timer);

// Phases 150, 152 and 182: the script runtime's updates (the late one also advances the quest
// manager's timed part).
void UpdateScripts(void* loop, DeltaTimer& timer);
void UpdateScriptListeners(void* loop, DeltaTimer& timer);
void UpdateScriptsLate(void* loop, DeltaTimer& timer);
// Phase 186: the game loop's hooks, then the combat components.
void UpdateCombatComponents(void* loop, DeltaTimer& timer);
// Phase 189: AI, access prompts, event actions, environment queries.
void UpdateAiAndQueries(void* loop, DeltaTimer& timer);
// Phases 261 and 274: the entity links of the attached-object system and of the entities.
void PlaceFlaggedEntityLinks(DeltaTimer& timer);
void UpdateEntityLinks(DeltaTimer& timer);
// Phases 249 and 250: the collision and effect managers' background jobs start on the platform's
// general pool; phases 252 and 256 wait for them.
void StartCollisionBackgroundJob();
void StartEffectBackgroundJob();
void WaitCollisionBackgroundJob();
void WaitEffectBackgroundJob();
// The four steps above in the form the graph binds them.
FrameDelegate::ObjectFunction StartCollisionBackgroundJobStep();
FrameDelegate::ObjectFunction StartEffectBackgroundJobStep();
FrameDelegate::ObjectFunction WaitCollisionBackgroundJobStep();
FrameDelegate::ObjectFunction WaitEffectBackgroundJobStep();
// Phases 313 and 337: the UI frame update runs at 313 unless the entity anchor is missing or
// active, and then at 337; never before the game runs (start-up state 7).
void UpdateUiFirst(void* loop, DeltaTimer& timer);
void UpdateUiSecond(void* loop, DeltaTimer& timer);

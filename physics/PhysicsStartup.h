#pragma once
// The physics part of the graphics module's start-up and shutdown.
#include "platform/core/Result.h"

class JobWorkerPool;

constexpr Result kResultPhysicsModuleFailed = ResultCode(0x96130003);
constexpr Result kResultPhysicsSystemFailed = ResultCode(0x96130005);

// Starts the physics module, creates and initialises the PhysicsWorldSystem, creates the
// PhysicsTaskRunner over `pool` (null: steps on the calling thread) and registers the "pcb"
// resource kind and the physics and animation kinds ("skl", "anmb"). 0x96130003 when the
// module cannot start, 0x96130005 when the system or the runner cannot be made (what was made
// is taken down again).
Result StartPhysics(JobWorkerPool* pool);
// The runner, then the system, then the module.
void StopPhysics();

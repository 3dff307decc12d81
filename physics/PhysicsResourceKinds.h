#pragma once
// Registers the resource kinds of the physics and animation module with the resource manager:
// "skl" (skeletons, with their ragdoll data) and "anmb" (bound animations). Called once by the
// physics start-up; main thread.
#include "platform/core/Result.h"

class ResourceManager;

// 0 when every kind was registered (or there is no manager); otherwise the first failure
// (a kind registered twice is reported by the manager and the remaining kinds are still
// registered).
Result RegisterPhysicsResourceKinds(ResourceManager* resources);

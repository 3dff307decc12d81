#pragma once
// PhysicsKit: start-up and shutdown of the physics and animation kit behind the physics module.
// The kit here needs no start-up of its own: Initialize answers true. Main thread.
class PhysicsModule;

struct PhysicsKit {
    static bool Initialize(PhysicsModule* module);
    static void Shutdown();
};

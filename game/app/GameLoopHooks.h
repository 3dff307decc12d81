#pragma once
// Fixed points at which the GameLoop calls back into the game application: start-up and
// shutdown, the game-side frame hook and the render-side frame, stop requests. Owned by the
// GameApplication, held (not owned) by the GameLoop. Main thread only.
#include <cstdint>

class DeltaTimer;

class GameLoopHooks {
public:
    virtual ~GameLoopHooks() = default;
    virtual bool Initialize() { return true; }
    virtual void BeginShutdown() {}
    virtual void EndShutdown() {}
    virtual bool OnDataReady() { return true; }
    virtual bool IsReady() { return true; }
    virtual bool Start() { return true; }
    // Once per frame from the combat-components step.
    virtual void Update(DeltaTimer& timer);
    virtual void BeginRenderFrame(uint64_t a, uint64_t b, uint64_t c) { (void)a, (void)b, (void)c; }
    virtual void RequestStop(uint64_t a, uint64_t b, uint64_t c) { (void)a, (void)b, (void)c; }
    virtual bool IsStopping() { return false; }
};

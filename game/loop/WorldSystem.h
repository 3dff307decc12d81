#pragma once
// The system interface every world system carries besides its own: created once by the
// world-system builder in a fixed order, driven through the start-up passes of the GameLoop in
// that order and torn down in reverse. A system with nothing to do answers true and does
// nothing. Main thread only.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual bool Initialize() { return true; }
    virtual bool OnDataReady() { return true; }
    virtual bool IsReady() { return true; }
    virtual bool Start() { return true; }
    virtual void Shutdown() {}
    virtual void PostShutdown() {}
};

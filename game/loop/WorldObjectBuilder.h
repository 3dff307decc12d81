#pragma once
// What creates and tears down the world objects for the GameLoop. The loop knows no world
// system by name; the application installs the builder of its creation table, and the loop
// calls it at the fixed points of its start-up and shutdown:
//   BuildWorldSystems: CreateFrontObjects (before the job system), CreateWorldSystems (after
//   the job system and its table: each world system handed to GameLoop::AddWorldSystem in
//   creation order), RunInitializePass, FinishStartUp (before the hooks' Initialize);
//   start-up state 1, once the data tables have loaded: OnDataTablesLoaded; state 2, before the
//   data-ready pass: OnDataTablesReady;
//   Shutdown: RunShutdownPass, RunPostShutdownPass and RunDestroyPass in reverse creation
//   order, then DestroyFrontObjects once the job system is gone.
// Main thread only.
class GameLoop;

class WorldObjectBuilder {
public:
    virtual ~WorldObjectBuilder() = default;

    virtual bool CreateFrontObjects() = 0;
    virtual bool CreateWorldSystems(GameLoop& loop) = 0;
    virtual bool RunInitializePass() = 0;
    virtual bool FinishStartUp() = 0;
    virtual void RunShutdownPass() = 0;
    virtual void RunPostShutdownPass() = 0;
    virtual void RunDestroyPass() = 0;
    virtual void DestroyFrontObjects() = 0;

    // The add-on content paths are registered here.
    virtual void OnDataTablesLoaded() {}
    // The content flags are set and the rows of absent content switched off here.
    virtual void OnDataTablesReady() {}
};

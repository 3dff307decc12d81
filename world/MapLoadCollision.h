#pragma once
// MapLoadCollision: what the map loader drives of the collision side while a map loads: the pause
// flag that keeps the collision queries and object passes quiet, the distance-activation radius
// of the new map, and the settle job that makes every queued body at once before play resumes.
// Implemented by the collision query manager, which installs itself in g_mapLoadCollision for its
// lifetime (null: there is nothing to drive). Main thread.
class MapLoadCollision {
public:
    virtual void SetLoadPaused(bool paused) = 0;
    virtual void SetLoadActivationRadius(float radius) = 0;
    // Starts the settle job (on a worker when there is one, else at once).
    virtual void StartSettleJob() = 0;
    virtual bool IsSettleJobRunning() const = 0;

protected:
    ~MapLoadCollision() = default;
};

extern MapLoadCollision* g_mapLoadCollision;

#pragma once
// PlacedObjectWorldSystemD: the renderer view hooks of the placed-object streaming. One instance,
// created by the world-system builder and reached through g_placedObjectWorldSystemD from then
// until the builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class PlacedObjectWorldSystemD : public WorldObject<PlacedObjectWorldSystemD> {
public:
    PlacedObjectWorldSystemD() = default;
    ~PlacedObjectWorldSystemD() override;

    // Whether the renderer view hooks run.
    bool IsEnabled() const { return m_enabled; }
    // Streaming view distances; the world streaming system overwrites them from its cell data.
    float ViewDistance(int index) const { return m_viewDistances[index]; }
    void SetViewDistance(int index, float distance) { m_viewDistances[index] = distance; }

private:
    bool m_enabled = true;
    float m_viewDistances[4] = {400.0f, 450.0f, 500.0f, 550.0f};
};

extern PlacedObjectWorldSystemD* g_placedObjectWorldSystemD;

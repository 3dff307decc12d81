#pragma once
// NavigationDataInstance: one navigation-data resource placed into the navigation world: the
// resource (one reference held while the instance lives), its anchor, placement and extent (an
// extent of FLT_MAX on every axis: unbounded). Made and destroyed only by the NavigationSystem.
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class Resource;

class NavigationDataInstance {
public:
    NavigationDataInstance(Resource* resource, const WorldPosition& anchor, const WorldPosition& placement,
                           const Vector3& extent);
    ~NavigationDataInstance();
    NavigationDataInstance(const NavigationDataInstance&) = delete;
    NavigationDataInstance& operator=(const NavigationDataInstance&) = delete;

    Resource* GetResource() const { return m_resource; }
    const WorldPosition& GetAnchor() const { return m_anchor; }
    const WorldPosition& GetPlacement() const { return m_placement; }
    const Vector3& GetExtent() const { return m_extent; }
    // Set once the service has taken it out of its live list.
    bool IsRemoved() const { return m_removed; }
    // The area its polygons belong to (0 to 31) and their two flag words, which the
    // closest-point query reports.
    uint32_t area = 0;
    uint32_t polygonFlags[2] = {};

private:
    friend class NavigationSystem;

    Resource* m_resource;
    WorldPosition m_anchor;
    WorldPosition m_placement;
    Vector3 m_extent;
    bool m_removed = false;
};

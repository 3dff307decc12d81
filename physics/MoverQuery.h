#pragma once
// MoverQuery: what the two query objects of a character mover share (SupportQuery finds the
// ground, SweepQuery slides the shape): their copy of the mover's parameters and geometry, a
// cast of the mover's shape through world 0 that yields up to 48 sorted MoverContact records
// with the surface feature each touched, and the small contact tests of the support and slide
// algorithms. MoverPlaneList is the mover's list of planes that both queries append to.
//
// Owned by one mover and used by one thread at a time. Every cast takes world 0's lock shared
// for the kit query and the conversion of its hits (the inner read access, not the public
// queries' stepping gate, so that the physics step's own work may cast). The contact records
// and collectors live inside the query: a step allocates only while a collector or the plane
// list grows.
#include "host/kit/kit_query.h"
#include "physics/AllHitsCollector.h"
#include "physics/MoverContact.h"
#include "physics/MoverParams.h"
#include "physics/MoverShapeGeometry.h"
#include "physics/MoverStep.h"

#include <cstdint>

class Allocator;
class HitFeatureContext;
class PhysicsWorldPair;
class ShapeBuilder;
namespace kit {
class Reader;
class Shape;
}  // namespace kit

// A growable array of MoverPlane records over the physics module's general heap (doubling, at
// least the size needed).
class MoverPlaneList {
public:
    MoverPlaneList() = default;
    ~MoverPlaneList();
    MoverPlaneList(const MoverPlaneList&) = delete;
    MoverPlaneList& operator=(const MoverPlaneList&) = delete;

    // False when the list cannot grow (the plane is lost).
    bool Append(const MoverPlane& plane);
    void Clear() { m_size = 0; }
    int32_t Size() const { return m_size; }
    const MoverPlane& operator[](int32_t i) const { return m_planes[i]; }

private:
    MoverPlane* m_planes = nullptr;
    int32_t m_size = 0;
    int32_t m_capacity = 0;
    Allocator* m_allocator = nullptr;
};

// A cast of the mover's shape from `start` to `end` (centres).
struct MoverCastRequest {
    kit::Vec4 start;
    kit::Vec4 end;
    kit::Shape* shape = nullptr;  // one reference, released after the cast
    uint8_t excludeSteep = 0;
    uint8_t excludeEdgeOn = 0;
    uint8_t collectStartOverlaps = 0;
    CollisionFilterWord filterWord = 0;
    int64_t ownBody = -1;  // the character's own body: its hits are ignored
};

// The travel limit a grounded slide hands to its casts; the sweep query lowers it.
struct MoverTravelLimit {
    const MoverStepInput* input = nullptr;
    float limit = 0.0f;
};

// Keeps every hit except those on one body (the character's own).
class MoverHitCollector final : public kit::HitCollector {
public:
    explicit MoverHitCollector(Allocator* allocator) : m_hits(allocator) {}
    void AddHit(const kit::QueryHit& hit) override;
    void Reset() override;
    // Sorted by ascending fraction.
    void Sort();
    const QueryHitArray& Hits() const { return m_hits; }
    int64_t skipBody = -1;

private:
    QueryHitArray m_hits;
};

class MoverQuery {
public:
    static constexpr int32_t kMaxContacts = 48;

    MoverQuery(PhysicsWorldPair* worlds, ShapeBuilder* builder);
    virtual ~MoverQuery();
    MoverQuery(const MoverQuery&) = delete;
    MoverQuery& operator=(const MoverQuery&) = delete;

    // The request of the query's own cast (the probe or the sweep); false when none is made.
    virtual bool BuildRequest(const MoverStepInput& input, MoverCastRequest* request);
    // True drops the contact from the list (the sweep's walkable contacts).
    virtual bool DropContact(const MoverContact& contact, MoverTravelLimit* limit);

    // The mover's parameters, its hull vertices, plane list and feature context.
    void SetParams(const MoverParams& params, HullVertexList hull);
    void Link(MoverPlaneList* planes, HitFeatureContext* features);
    // Takes a reference to the new shape and releases the old one (null: none).
    void SetShape(kit::Shape* shape);
    // The stored shape with the input's filter word as user data, or a new capsule of the
    // parameters; one reference for the caller, null when none can be had.
    kit::Shape* GetQueryShape(const MoverStepInput& input);

    // The query's own request, then GatherContacts; false when no request is made.
    bool Cast(const MoverStepInput& input, MoverTravelLimit* limit);
    // Clears the list, casts, converts the hits and releases the request's shape; true.
    bool GatherContacts(MoverCastRequest& request, MoverTravelLimit* limit);
    // The shape at `position` is closer than `limit` (negative: deeper) to any contact.
    bool Penetrates(kit::Vec4 position, float limit);
    // False for a steep contact that is not on the support's own feature.
    bool IsWalkableOrSupport(const MoverContact& contact, const MoverContact& support) const;
    // Every contact's excluded byte = IsWalkableOrSupport.
    void MarkPassable(const MoverContact& support);
    // Below the slope limit from straight up.
    bool IsWalkable(kit::Vec4 normal) const;

    int32_t ContactCount() const { return m_count; }
    MoverContact* Contacts() { return m_contacts; }
    const MoverContact& Contact(int32_t i) const { return m_contacts[i]; }
    const MoverParams& Params() const { return m_params; }
    MoverShapeGeometry& Geometry() { return m_geometry; }
    kit::Shape* StoredShape() const { return m_shape; }

    uint32_t m_allocationSize = sizeof(MoverQuery);

protected:
    // The shape cast and the conversion of its hits under one read access of world 0.
    bool CastShape(const MoverCastRequest& request, MoverTravelLimit* limit);
    void ConvertHits(const kit::Reader& reader, const MoverCastRequest& request, const MoverHitCollector& hits,
                     bool startOverlaps, MoverTravelLimit* limit);
    // The first hit of a ray from `from` to `to`, skipping the own body; false when none.
    bool CastGroundRay(kit::Vec4 from, kit::Vec4 to, CollisionFilterWord word, int64_t ownBody, kit::Vec4* hit);

    PhysicsWorldPair* m_worlds;
    ShapeBuilder* m_builder;
    MoverParams m_params;
    MoverShapeGeometry m_geometry;
    int32_t m_count = 0;
    MoverContact m_contacts[kMaxContacts];
    MoverPlaneList* m_planes = nullptr;
    HitFeatureContext* m_features = nullptr;
    kit::Shape* m_shape = nullptr;
    MoverHitCollector m_hits;
    MoverHitCollector m_startHits;
    MoverHitCollector m_rayHits;
};

// Degrees of a normal from straight up.
float MoverNormalAngle(kit::Vec4 normal);

#pragma once
// SweepQuery: the query of a character mover that moves the shape along the wanted velocity for
// one frame. It sweeps the shape, stops it short of the first contact that blocks it, turns the
// rest of the motion along the blocking surface and repeats, at most ten times; steep surfaces
// block, walkable ones are climbed and an edge within step height is stepped over. It also
// records the planes around the shape into the mover's plane list and refreshes contacts with
// exact closest points. CapsuleSweepQuery and CylinderSweepQuery are the two shape variants.
//
// Owned by one mover; one thread at a time (see MoverQuery).
#include "physics/MoverQuery.h"

class HitFeatureContext;

class SweepQuery : public MoverQuery {
public:
    SweepQuery(PhysicsWorldPair* worlds, ShapeBuilder* builder);

    bool BuildRequest(const MoverStepInput& input, MoverCastRequest* request) override;
    // A walkable contact lowers the travel limit and is dropped (true) while a limit is given.
    bool DropContact(const MoverContact& contact, MoverTravelLimit* limit) override;
    // Planes of the contacts that would keep the shape at `position` from stepping over them;
    // true when any pair was added.
    virtual bool CollectStepPlanes(kit::Vec4 position, const MoverContact& support) = 0;
    // True when the contact cannot be stepped over from the support.
    virtual bool BlocksStep(const MoverContact& support, const MoverContact& contact, float probe, float stepHeight,
                            float fall, kit::Vec4 direction) = 0;

    // Moves the output's foot and centre; false without moving when the velocity is shorter than
    // 2.98e-6.
    bool Slide(bool grounded, bool followPlane, const MoverContact& support, const MoverStepInput& input,
               MoverStepOutput* output);
    // Planes ahead of the motion for the walkable contacts and the support's own feature.
    void RecordPlanesAhead(const MoverContact& support, const MoverStepInput& castInput);
    // Every contact's point, normal and centre from exact closest points of the shape at `position`.
    void RefineContacts(kit::Vec4 position, HitFeatureContext& features);

    kit::Vec4 SlideVelocity() const { return m_slideVelocity; }

protected:
    // The closest points of the core at the geometry's centre to the contact (its body's own
    // sphere or capsule for those features).
    bool ClosestForStep(const MoverContact& contact, MoverClosestPoints* out);
    bool CheckStep(const MoverContact& support, const MoverContact& contact, float probe, float stepHeight,
                   kit::Vec4* direction);
    float Fall() const;

    kit::Vec4 m_slideVelocity;
};

class CapsuleSweepQuery final : public SweepQuery {
public:
    using SweepQuery::SweepQuery;
    bool CollectStepPlanes(kit::Vec4 position, const MoverContact& support) override;
    bool BlocksStep(const MoverContact& support, const MoverContact& contact, float probe, float stepHeight, float fall,
                    kit::Vec4 direction) override;

private:
    bool AddStepPlanes(const MoverContact& support, const MoverContact& contact, const MoverClosestPoints& closest);
};

class CylinderSweepQuery final : public SweepQuery {
public:
    using SweepQuery::SweepQuery;
    bool CollectStepPlanes(kit::Vec4 position, const MoverContact& support) override;
    bool BlocksStep(const MoverContact& support, const MoverContact& contact, float probe, float stepHeight, float fall,
                    kit::Vec4 direction) override;
};

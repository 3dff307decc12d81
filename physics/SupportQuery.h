#pragma once
// SupportQuery: the query of a character mover that decides what its shape stands on. It casts
// the shape a short way down, gathers the contacts and tries, contact by contact, a fixed series
// of strategies (a walkable face, a walkable edge shared by two faces, a convex walkable vertex,
// a ledge within step height); a capsule also knows supports made of several contacts (a wall
// and the ground, two opposite contacts, three around it). The first success names the support
// contact and the output is placed on it. CapsuleSupportQuery and CylinderSupportQuery are the
// two shape variants.
//
// Owned by one mover; one thread at a time (see MoverQuery).
#include "physics/MoverQuery.h"

class SupportQuery : public MoverQuery {
public:
    SupportQuery(PhysicsWorldPair* worlds, ShapeBuilder* builder);

    bool BuildRequest(const MoverStepInput& input, MoverCastRequest* request) override;
    // The supports made of several contacts of `contacts` (the sweep query's list); capsules only.
    virtual bool TrySupportFromContacts(const MoverQuery& contacts, MoverStepOutput* output);
    // How far above the centre the probe starts.
    virtual float ProbeHeadroom() const = 0;
    // Run when every strategy failed.
    virtual bool Fallback(bool grounded, const MoverStepInput& input, MoverStepOutput* output) = 0;

    // The probe and the strategy series; on success the support contact is kept and the output's
    // foot and centre are placed on it.
    bool FindSupport(bool grounded, const MoverStepInput& input, MoverStepOutput* output);
    // Planes of the contacts within 0.03 of the first contact's centre, seen from `position`;
    // true when any was added.
    bool RecordNearbyPlanes(kit::Vec4 position);
    // The first contact near the first one whose normal faces down, or null.
    const MoverContact* FindDownFacingContact() const;
    // Excludes contacts whose face or normal does not point upward.
    void ExcludeNonUpward();

    const MoverContact& Support() const { return m_support; }
    const MoverStepInput& LastInput() const { return m_input; }

protected:
    bool HasGroundBelow(const MoverStepInput& input);
    void PlaceOnSupport(MoverStepOutput* output);
    bool IsFaceContact(const MoverContact& contact) const;
    bool TryEdgeSupport(int32_t j);
    bool TryVertexSupport(int32_t j);
    bool TryLedgeSupport(int32_t j);
    bool Choose(const MoverContact& contact, MoverStepOutput* output);

    MoverContact m_support;
    MoverStepInput m_input;
};

class CapsuleSupportQuery final : public SupportQuery {
public:
    using SupportQuery::SupportQuery;
    bool TrySupportFromContacts(const MoverQuery& contacts, MoverStepOutput* output) override;
    float ProbeHeadroom() const override;
    bool Fallback(bool grounded, const MoverStepInput& input, MoverStepOutput* output) override;

private:
    bool TryWallSupport(const MoverQuery& list, MoverStepOutput* output);
    bool TryCreviceSupport(MoverStepOutput* output);
    bool TryTripodSupport(MoverStepOutput* output);
};

class CylinderSupportQuery final : public SupportQuery {
public:
    using SupportQuery::SupportQuery;
    float ProbeHeadroom() const override;
    bool Fallback(bool grounded, const MoverStepInput& input, MoverStepOutput* output) override;
};

#pragma once
// CharacterMover: moves one character's upright capsule or cylinder through world 0 without
// simulating it. Each physics step it finds the ground the shape stands on, slides the shape
// along the wanted velocity around obstacles, climbs steps and reports the ground it ended on.
// It works through two queries it owns, a SupportQuery and a SweepQuery, and keeps the planes
// around the shape in its plane list. Three kinds: LandingMover (a landing test before an
// unsupported mover counts as supported, nearby contacts refreshed with a slightly larger
// sphere), ProbeMover (finds support only; Step never moves) and HullMover.
//
// Made by CreateCharacterMover from the physics module's general heap, owned by a mover
// character controller, shut down and destroyed with DestroyCharacterMover. Used by one thread
// at a time (the controller's step callbacks); each query takes world 0's lock shared itself.
#include "host/kit/kit_math.h"
#include "physics/CharacterController.h"
#include "physics/HitFeature.h"
#include "physics/MoverParams.h"
#include "physics/MoverQuery.h"
#include "physics/MoverShapeGeometry.h"
#include "physics/MoverStep.h"

#include <cstdint>

class PhysicsWorldPair;
class ShapeBuilder;
class SupportQuery;
class SweepQuery;
namespace kit {
class Shape;
}

class CharacterMover {
public:
    CharacterMover(PhysicsWorldPair* worlds, ShapeBuilder* builder, int32_t kind);
    virtual ~CharacterMover();
    CharacterMover(const CharacterMover&) = delete;
    CharacterMover& operator=(const CharacterMover&) = delete;

    // Queries and shapes for the parameters; false for a shape kind other than 4 or 8.
    virtual bool Initialize(const MoverParams& params) = 0;
    // Releases shapes and queries (before destruction).
    virtual void Shutdown() = 0;
    virtual bool SetParams(const MoverParams& params) = 0;
    // One step along the input's velocity; the output starts as the input's positions.
    virtual bool Step(const MoverStepInput& input, MoverStepOutput* output) = 0;
    // Refreshes the support after the physics step (may move the output onto it).
    virtual bool CheckSupport(const MoverStepInput& input, MoverStepOutput* output) = 0;

    int32_t Kind() const { return m_kind; }
    const MoverParams& Params() const { return m_params; }
    const SupportInfo& GetSupportInfo() const { return m_supportInfo; }
    MoverPlaneList& Planes() { return m_planes; }
    SupportQuery* GetSupportQuery() const { return m_support; }
    SweepQuery* GetSweepQuery() const { return m_sweep; }
    const HullVertexList& HullVertices() const { return m_geometry.hull; }

    // State bytes: planes collected (landing movers), supported, landing deferred, support
    // check requested (the controller sets it when the origin moved or its owner asks).
    uint8_t planesCollected = 0;
    uint8_t supported = 1;
    uint8_t landingDeferred = 0;
    uint8_t supportCheckRequested = 1;
    uint32_t m_allocationSize = sizeof(CharacterMover);

protected:
    bool CreateQueries(const MoverParams& params);
    void DestroyQueries();
    // Copies the parameters into the mover and both queries, with the hull vertices.
    void StoreParams(const MoverParams& params);
    // Keeps the convex vertices of a cylinder's shape (nothing for other shapes); false when
    // the list cannot grow.
    bool KeepHullVertices(const kit::Shape* shape);
    void DropHullVertices();

    bool UpdateSupport(const MoverStepInput& input, MoverStepOutput* output, bool collectPlanes);
    bool HoldGround(const MoverStepInput& input, MoverStepOutput* output, bool found);
    bool SettleAfterSlide(const MoverStepInput& input, MoverStepOutput* output, bool slid);
    void WriteSupportInfo(bool found);
    // The level-4 rest test, the own body's flags and the kind's support update.
    bool CheckSupportCommon(const MoverStepInput& input, MoverStepOutput* output, bool* ranUpdate);
    bool IsGrounded(const MoverStepInput& input) const { return input.rising == 0 && supported != 0; }

    PhysicsWorldPair* m_worlds;
    ShapeBuilder* m_builder;
    int32_t m_kind;
    MoverParams m_params;
    MoverShapeGeometry m_geometry;
    SupportQuery* m_support = nullptr;
    SweepQuery* m_sweep = nullptr;
    MoverPlaneList m_planes;
    HitFeatureContext m_features;
    SupportInfo m_supportInfo;
    MoverStepInput m_saved;
    kit::Vec4* m_hull = nullptr;
    int32_t m_hullCapacity = 0;
};

class LandingMover final : public CharacterMover {
public:
    LandingMover(PhysicsWorldPair* worlds, ShapeBuilder* builder) : CharacterMover(worlds, builder, MoverParams::kLandingMover) {}
    ~LandingMover() override;
    bool Initialize(const MoverParams& params) override;
    void Shutdown() override;
    bool SetParams(const MoverParams& params) override;
    bool Step(const MoverStepInput& input, MoverStepOutput* output) override;
    bool CheckSupport(const MoverStepInput& input, MoverStepOutput* output) override;

    // The landing test: the shape at the input's centre is within its fall of the support.
    bool CanLand(const MoverStepInput& input);

private:
    bool BuildShapes(const MoverParams& params);
    void ReleaseShapes();
    bool UpdateLandingSupport(const MoverStepInput& input, MoverStepOutput* output, bool defer);
    bool RefreshNearbyContacts(const MoverStepInput& input, bool atSupport);

    kit::Shape* m_shape = nullptr;
    kit::Shape* m_refreshSphere = nullptr;
};

class ProbeMover final : public CharacterMover {
public:
    ProbeMover(PhysicsWorldPair* worlds, ShapeBuilder* builder) : CharacterMover(worlds, builder, MoverParams::kProbeMover) {}
    bool Initialize(const MoverParams& params) override;
    void Shutdown() override;
    bool SetParams(const MoverParams& params) override;
    bool Step(const MoverStepInput& input, MoverStepOutput* output) override;
    bool CheckSupport(const MoverStepInput& input, MoverStepOutput* output) override;

private:
    // A cylinder's hull vertices from a shape built and released at once.
    bool KeepCylinderHull(const MoverParams& params);
};

class HullMover final : public CharacterMover {
public:
    HullMover(PhysicsWorldPair* worlds, ShapeBuilder* builder) : CharacterMover(worlds, builder, MoverParams::kHullMover) {}
    ~HullMover() override;
    bool Initialize(const MoverParams& params) override;
    void Shutdown() override;
    bool SetParams(const MoverParams& params) override;
    bool Step(const MoverStepInput& input, MoverStepOutput* output) override;
    bool CheckSupport(const MoverStepInput& input, MoverStepOutput* output) override;

private:
    bool BuildShape(const MoverParams& params);
    void ReleaseShape();

    kit::Shape* m_shape = nullptr;
};

// The mover of the parameters' mover kind (0 landing, 1 probe, 2 hull), initialised; null for
// another kind or when Initialize fails.
CharacterMover* CreateCharacterMover(const MoverParams& params, PhysicsWorldPair* worlds, ShapeBuilder* builder);
// Shuts the mover down, destroys it and frees its storage.
void DestroyCharacterMover(CharacterMover* mover);

// The process-wide ground-hold switch the movers read (off at start).
void SetMoverGroundHold(bool on);
bool MoverGroundHold();

#include "tools/physicsscenario/PhysicsScenario.h"

#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/CastRequest.h"
#include "physics/CollisionBody.h"
#include "physics/CollisionDetailedHit.h"
#include "physics/CollisionQueryManager.h"
#include "physics/HeightSampleSource.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeDesc.h"
#include "physics/ShapeDescs.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/scene/SceneNodePool.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

// World 0, layer 0 (the scene), layers 1 and 2 (the ranking case).
constexpr uint64_t kSceneLayer = 1;
constexpr uint64_t kPrimaryLayer = 2;
constexpr uint64_t kSecondaryLayer = 4;

// The owner of one scenario body: its place and shape, which the manager's broad-phase cell
// function reads when the body is added.
class ScenarioBody final : public CollisionBody {
public:
    ScenarioBody(float x, float y, float z, float half) : CollisionBody(2)
    {
        m_position.local = Vector3{x, y, z};
        const float halves[3] = {half, half, half};
        m_shape.SetBox(halves, 0);
    }
    const WorldPosition& GetWorldPosition() const override { return m_position; }
    const ShapeDesc& GetShape() const override { return m_shape; }

private:
    WorldPosition m_position;
    ShapeDesc m_shape;
};

// A flat 256 x 256 field at height 0.
class FlatField final : public HeightSampleSource {
public:
    bool QueryCell(int32_t, int32_t, float heights[4], uint32_t* attribute) const override
    {
        heights[0] = heights[1] = heights[2] = heights[3] = 0.0f;
        *attribute = 3;
        return true;
    }
    void GetResolution(int32_t* columns, int32_t* rows) const override { *columns = *rows = 256; }
    void GetHeightRange(float* lowest, float* highest) const override { *lowest = *highest = 0.0f; }
    void GetBlockRange(int32_t, int32_t, float* lowest, float* highest) const override { *lowest = *highest = 0.0f; }
};

class Scenario {
public:
    explicit Scenario(FILE* out) : m_out(out) {}

    int Run();

private:
    bool Start();
    void Stop();
    void Say(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Check(bool holds, const char* what);
    BodyShapeDesc Box(const ScenarioBody& owner, float half, uint32_t motionKind) const;
    ScenarioBody* AddBox(float x, float y, float z, float half, uint32_t motionKind, uint64_t layers);
    int32_t BodyCount(int32_t world) const;

    void BuildScene();
    void CapacityKeepsTheNearest();
    void PrimaryLayersRankFirst();
    void EmptyMaskFindsNothing();
    void RadiusChoosesRayOrSphere();
    void OwnerlessBodies();
    void BroadPhaseCells();
    void PausedQueriesAnswerNothing();
    void BodyOperations();
    void ReleaseLeavesNothing();

    FILE* m_out;
    int m_failures = 0;
    JobWorkerPool m_pool;
    CollisionQueryManager* m_manager = nullptr;
    BodyInterfaceHolder* m_holder = nullptr;
    PhysicsBodyInterface* m_bodies = nullptr;
    std::vector<std::unique_ptr<ScenarioBody>> m_owners;
    FlatField m_field;
    ScenarioBody m_fieldOwner{0.0f, -2.0f, 0.0f, 1.0f};
};

void Scenario::Say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(m_out, format, args);
    va_end(args);
}

void Scenario::Check(bool holds, const char* what)
{
    Say("  %s: %s\n", holds ? "ok" : "FAILED", what);
    if (!holds)
        ++m_failures;
}

bool Scenario::Start()
{
    if (!m_pool.Start(host::kThreadPriorityNormal, 2, 0) || StartPhysics(&m_pool) != kResultOk)
        return false;
    SceneNodePoolParameters parameters;
    parameters.capacity = 64;
    if (!SceneNodePool::Create(parameters))
        return false;
    m_manager = CreateWorldObject<CollisionQueryManager>();
    if (m_manager == nullptr || !m_manager->Initialize())
        return false;
    PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});
    m_holder = m_manager->CreateBodyInterface();
    m_bodies = m_holder != nullptr ? m_holder->Get() : nullptr;
    return m_bodies != nullptr;
}

void Scenario::Stop()
{
    if (m_holder != nullptr)
        m_holder->Release();
    m_holder = nullptr;
    if (m_manager != nullptr) {
        m_manager->Shutdown();
        DestroyWorldObject(m_manager);
    }
    m_manager = nullptr;
    SceneNodePool::Destroy();
    StopPhysics();
    m_pool.Stop();
}

BodyShapeDesc Scenario::Box(const ScenarioBody& owner, float half, uint32_t motionKind) const
{
    BodyShapeDesc desc;
    desc.kind = BodyShapeDesc::kBox;
    desc.motionKind = motionKind;
    const Vector3& at = owner.GetWorldPosition().local;
    desc.position[0] = at.x;
    desc.position[1] = at.y;
    desc.position[2] = at.z;
    desc.mass = 10.0f;
    desc.enabled = 1;
    desc.params.box.halfExtents[0] = desc.params.box.halfExtents[1] = desc.params.box.halfExtents[2] = half;
    return desc;
}

ScenarioBody* Scenario::AddBox(float x, float y, float z, float half, uint32_t motionKind, uint64_t layers)
{
    m_owners.push_back(std::make_unique<ScenarioBody>(x, y, z, half));
    ScenarioBody* owner = m_owners.back().get();
    CollisionFilter filter;
    filter.collideWith = layers;
    return m_bodies->AddBody(owner->GetBodyKey(), filter, Box(*owner, half, motionKind)) ? owner : nullptr;
}

int32_t Scenario::BodyCount(int32_t world) const
{
    PhysicsWorldReadAccess access(world);
    return access.GetReader() != nullptr ? access.GetReader()->BodyCount() : -1;
}

// S1: 10,000 static boxes on a grid, 2,000 dynamic boxes resting on them, a 256 x 256 field
// under them.
void Scenario::BuildScene()
{
    Say("scene\n");
    int32_t made = 0;
    for (int i = 0; i < 100; ++i)
        for (int k = 0; k < 100; ++k)
            made += AddBox(3.0f * i, 0.5f, 3.0f * k, 0.5f, 1, kSceneLayer) != nullptr ? 1 : 0;
    for (int n = 0; n < 2000; ++n)
        made += AddBox(3.0f * (n / 100), 1.5f, 3.0f * (n % 100), 0.5f, 3, kSceneLayer) != nullptr ? 1 : 0;
    BodyShapeDesc field;
    field.kind = BodyShapeDesc::kHeightField;
    field.motionKind = 1;
    field.mass = 100.0f;
    field.enabled = 1;
    field.params.heightField.source = &m_field;
    field.params.heightField.scale[0] = 2.0f;
    field.params.heightField.scale[1] = 1.0f;
    field.params.heightField.scale[2] = 2.0f;
    CollisionFilter ground;
    ground.collideWith = kSceneLayer;
    const bool fieldMade = m_bodies->AddBody(m_fieldOwner.GetBodyKey(), ground, field);
    Say("  %d boxes, height field %s, %d bodies in world 0\n", made, fieldMade ? "made" : "refused", BodyCount(0));
    Check(made == 12000 && fieldMade && BodyCount(0) == 12001, "S1 is built through one body interface");
}

void Scenario::CapacityKeepsTheNearest()
{
    Say("capacity 4 of 6 hits\n");
    std::vector<ScenarioBody*> row;
    for (int i = 1; i <= 6; ++i)
        row.push_back(AddBox(2.0f * i, 0.5f, -50.0f, 0.5f, 1, kSceneLayer));
    CollisionResults<CollisionRayHit, 4> hits;
    const int32_t count = m_manager->CastRay(0.0f, WorldPosition{nullptr, {0, 0.5f, -50}}, {20, 0, 0}, kSceneLayer, 0, 0, &hits);
    bool nearest = count == 4;
    for (int32_t i = 0; i < count; ++i) {
        Say("  hit %d: body %d at x %.3f\n", i, static_cast<int>(std::find(row.begin(), row.end(), hits[i].body) - row.begin()) + 1,
            hits[i].point.x);
        nearest = nearest && hits[i].body == row[static_cast<size_t>(i)];
    }
    Check(nearest, "the four nearest of six, nearest first");
}

void Scenario::PrimaryLayersRankFirst()
{
    Say("primary before secondary\n");
    ScenarioBody* nearSecondary = AddBox(4.0f, 0.5f, -60.0f, 0.5f, 1, kSecondaryLayer);
    ScenarioBody* farPrimary = AddBox(10.0f, 0.5f, -60.0f, 0.5f, 1, kPrimaryLayer);
    CastRequest request;
    request.start = Vector3{0, 0.5f, -60};
    request.end = Vector3{20, 0.5f, -60};
    request.layerMask = kPrimaryLayer;
    request.secondaryLayerMask = kSecondaryLayer;
    CastHit hit;
    const bool found = GetPhysicsQueryInterface()->CastClosestHit(request, &hit);
    Say("  closest: %s at x %.3f\n", hit.owner == farPrimary ? "far primary" : hit.owner == nearSecondary ? "near secondary" : "other",
        hit.point.x);
    Check(found && hit.owner == farPrimary, "a far primary hit ranks before a near secondary-only hit");
}

void Scenario::EmptyMaskFindsNothing()
{
    Say("mask 0\n");
    CollisionResults<CollisionRayHit, 4> hits;
    const int32_t count = m_manager->CastRay(0.0f, WorldPosition{nullptr, {0, 0.5f, -50}}, {20, 0, 0}, 0, 0, 0, &hits);
    Say("  %d hits\n", count);
    Check(count == 0 && !m_manager->CastAnyHit(0.0f, WorldPosition{nullptr, {0, 0.5f, -50}}, {20, 0, 0}, 0, 0),
          "an empty mask names no world");
}

void Scenario::RadiusChoosesRayOrSphere()
{
    Say("radius\n");
    for (float radius : {1e-8f, 0.01f}) {
        CollisionResults<CollisionRayHit, 1> hits;
        const int32_t count = m_manager->CastRay(radius, WorldPosition{nullptr, {0, 0.5f, -50}}, {20, 0, 0}, kSceneLayer, 0, 0, &hits);
        const float gap = count == 1 ? hits[0].point.x - hits[0].shapePosition.x : -1.0f;
        Say("  radius %g: %d hit, point x %.4f, shape x %.4f\n", radius, count, count ? hits[0].point.x : 0.0f,
            count ? hits[0].shapePosition.x : 0.0f);
        Check(count == 1 && std::fabs(gap - (radius < 1e-6f ? 0.0f : radius)) < 1e-3f,
              radius < 1e-6f ? "1e-8 casts a ray" : "0.01 sweeps a sphere");
    }
}

void Scenario::OwnerlessBodies()
{
    Say("owner-less body\n");
    // Key 0 leaves the kit body without an owner.
    CollisionFilter filter;
    filter.collideWith = kSceneLayer;
    ScenarioBody place(5.0f, 0.5f, -70.0f, 0.5f);
    const bool made = m_bodies->AddBody(0, filter, Box(place, 0.5f, 1));
    CastRequest request;
    request.start = Vector3{0, 0.5f, -70};
    request.end = Vector3{20, 0.5f, -70};
    request.layerMask = kSceneLayer;
    void* owner = reinterpret_cast<void*>(1);
    const bool any = GetPhysicsQueryInterface()->CastAny(request);
    const bool first = GetPhysicsQueryInterface()->CastFirstOwner(request, &owner);
    Say("  CastAny %d, CastFirstOwner %d\n", any, first);
    Check(made && any && !first, "CastAny counts the owner-less body that CastFirstOwner refuses");
    m_bodies->RemoveBody(0);
}

void Scenario::BroadPhaseCells()
{
    Say("broad-phase cells\n");
    ScenarioBody* body = AddBox(-1.0f, 0.5f, 0.0f, 0.4f, 1, kSceneLayer);
    int64_t id = -1;
    int32_t world = -1;
    uint8_t layer = 0;
    if (body != nullptr && m_bodies->Registry().Find(body->GetBodyKey(), &id, &world)) {
        PhysicsWorldReadAccess access(world);
        layer = access.GetReader()->LayerOf(id);
    }
    Say("  body at x -1, z 0: cell %u; the function: %u; a height field: %u\n", layer, BroadPhaseCellOf(3, -1.0f, 0.0f, 40.0f),
        BroadPhaseCellOf(7, -1.0f, 0.0f, 40.0f));
    Check(layer == 78 && BroadPhaseCellOf(7, -1.0f, 0.0f, 40.0f) == 6, "the cell of a body at x -1, z 0 is 78");
}

void Scenario::PausedQueriesAnswerNothing()
{
    Say("paused\n");
    m_manager->SetSuspended(true);
    const WorldPosition start{nullptr, {0, 0.5f, -50}};
    CollisionResults<CollisionRayHit, 4> hits;
    hits[0].point.x = 123.0f;
    const int32_t count = m_manager->CastRay(0.0f, start, {20, 0, 0}, kSceneLayer, 0, 0, &hits);
    CollisionRayHit closest;
    closest.point.x = 456.0f;
    const bool found = m_manager->CastClosestHit(0.0f, start, {20, 0, 0}, kSceneLayer, &closest);
    const bool any = m_manager->CastAnyHit(0.0f, start, {20, 0, 0}, kSceneLayer, 0);
    CollisionBody* body = nullptr;
    const bool bodyFound = m_manager->CastClosestBody(0.0f, start, {20, 0, 0}, kSceneLayer, &body);
    PlacedShape sphere;
    sphere.shape.SetSphere(2.0f, 0);
    sphere.position = start;
    CollisionResults<CollisionBody*, 4> overlaps;
    const int32_t overlapping = m_manager->QueryOverlaps(sphere, kSceneLayer, &overlaps);
    m_manager->SetSuspended(false);
    Say("  CastRay %d, CastClosestHit %d, CastAnyHit %d, CastClosestBody %d, QueryOverlaps %d\n", count, found, any, bodyFound,
        overlapping);
    Check(count == 0 && !found && !any && !bodyFound && overlapping == 0 && hits[0].point.x == 123.0f &&
              closest.point.x == 456.0f && body == nullptr,
          "while paused every query answers 0 or false and leaves its output");
    Check(m_manager->CastRay(0.0f, start, {20, 0, 0}, kSceneLayer, 0, 0, &hits) == 4, "and answers again afterwards");
}

void Scenario::BodyOperations()
{
    Say("body operations\n");
    const BodyKey missing = 0xDEAD;
    uint8_t inWorld = 9;
    const bool asked = m_bodies->IsInWorld(missing, &inWorld);
    Matrix44 matrix;
    matrix.m[0][1] = 7.0f;
    const bool matrixFound = m_bodies->GetBodyMatrix(missing, &matrix);
    const Matrix44 identity = Matrix44::Identity();
    bool isIdentity = true;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            isIdentity = isIdentity && matrix.m[r][c] == identity.m[r][c];
    Say("  missing key: IsInWorld %d (byte %u), GetBodyMatrix %d (identity %d)\n", asked, inWorld, matrixFound, isIdentity);
    Check(asked && inWorld == 0 && !matrixFound && isIdentity, "a missing key answers 0 and true, the identity and false");

    m_owners.push_back(std::make_unique<ScenarioBody>(40.0f, 5.0f, -80.0f, 0.5f));
    ScenarioBody* heavy = m_owners.back().get();
    BodyShapeDesc desc = Box(*heavy, 0.5f, 3);
    desc.mass = PhysicsBodyInterface::kMaxMass;
    CollisionFilter filter;
    filter.collideWith = kSceneLayer;
    const bool limitAccepted = m_bodies->AddBody(heavy->GetBodyKey(), filter, desc);
    m_owners.push_back(std::make_unique<ScenarioBody>(43.0f, 5.0f, -80.0f, 0.5f));
    ScenarioBody* heavier = m_owners.back().get();
    desc = Box(*heavier, 0.5f, 3);
    desc.mass = std::nextafter(PhysicsBodyInterface::kMaxMass, std::numeric_limits<float>::infinity());
    const bool aboveAccepted = m_bodies->AddBody(heavier->GetBodyKey(), filter, desc);
    Say("  mass %.1f: %d; the next float up: %d\n", static_cast<double>(PhysicsBodyInterface::kMaxMass), limitAccepted,
        aboveAccepted);
    Check(limitAccepted && !aboveAccepted, "mass 91666661376.0 is accepted and anything above refused");

    const bool level = m_bodies->SetControllerLevel(heavy->GetBodyKey(), 7);
    Say("  SetControllerLevel without a controller: %d\n", level);
    Check(!level, "controller operations answer false without a controller");

    // A skewed matrix on an attached body: refused, the attachment kept.
    ScenarioBody* parent = AddBox(50.0f, 5.0f, -80.0f, 0.5f, 2, kSceneLayer);
    ScenarioBody* child = AddBox(52.0f, 5.0f, -80.0f, 0.5f, 2, kSceneLayer);
    int64_t parentId = -1, childId = -1;
    int32_t world = 0;
    m_bodies->Registry().Find(parent->GetBodyKey(), &parentId, &world);
    m_bodies->Registry().Find(child->GetBodyKey(), &childId, &world);
    {
        PhysicsWorldWriteAccess access(0);
        access.GetWriter()->Attach(childId, parentId);
    }
    Matrix44 skewed = Matrix44::Identity();
    skewed.m[0][1] = 0.5f;
    skewed.m[3][0] = 60.0f;
    const bool applied = m_bodies->SetBodyMatrix(child->GetBodyKey(), skewed);
    int64_t kept = -1;
    {
        PhysicsWorldReadAccess access(0);
        kept = access.GetReader()->AttachParent(childId);
    }
    Say("  skewed SetBodyMatrix: %d, still attached: %d\n", applied, kept == parentId);
    Check(!applied && kept == parentId, "a skewed matrix is refused with the attachment kept");
}

void Scenario::ReleaseLeavesNothing()
{
    Say("release\n");
    PhysicsWorldSystem* system = PhysicsWorldSystem::Get();
    const int32_t before = BodyCount(0);
    m_holder->Release();
    m_holder = nullptr;
    m_bodies = nullptr;
    Say("  world 0: %d bodies before, %d after; owner records %zu and %zu\n", before, BodyCount(0), system->BodyOwnerCount(0),
        system->BodyOwnerCount(1));
    Check(BodyCount(0) == 0 && BodyCount(1) == 0 && system->BodyOwnerCount(0) == 0 && system->BodyOwnerCount(1) == 0,
          "destruction leaves no body or owner record in either world");
}

int Scenario::Run()
{
    if (!Start()) {
        Say("the physics worlds could not be started\n");
        Stop();
        return 1;
    }
    BuildScene();
    CapacityKeepsTheNearest();
    PrimaryLayersRankFirst();
    EmptyMaskFindsNothing();
    RadiusChoosesRayOrSphere();
    OwnerlessBodies();
    BroadPhaseCells();
    PausedQueriesAnswerNothing();
    BodyOperations();
    ReleaseLeavesNothing();
    Stop();
    Say("%s: %d failed\n", m_failures == 0 ? "all held" : "FAILED", m_failures);
    return m_failures == 0 ? 0 : 1;
}

}  // namespace

int RunPhysicsScenario(FILE* out)
{
    Scenario scenario(out);
    return scenario.Run();
}

#include "host/kit/kit_query.h"
#include "host/kit/kit_world_native.h"

#include "host/kit/kit_native.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace kit {
namespace {

// A 17 x 17 grid of gentle hills with a hole every few cells.
class HillSource final : public HeightSource {
public:
    int Columns() const override { return 17; }
    int Rows() const override { return 17; }
    float Height(int c, int r) const override { return 0.5f * std::sin(0.7f * c) + 0.3f * std::cos(0.9f * r); }
    bool IsHole(int c, int r) const override { return (c % 5 == 2) && (r % 4 == 1); }
    float MinHeight() const override { return -0.8f; }
    float MaxHeight() const override { return 0.8f; }
};

Shape* MakeTestMesh()
{
    // A bumpy 4 x 4 quad grid 6 m wide.
    std::vector<Vec4> v;
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x)
            v.emplace_back(-3.0f + 1.5f * x, 0.2f * ((x + z) % 3), -3.0f + 1.5f * z);
    std::vector<int32_t> idx;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            const int i = z * 5 + x;
            idx.insert(idx.end(), {i, i + 5, i + 6, i, i + 6, i + 1});
        }
    return MakeMesh(v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size() / 3));
}

// One body of every shape kind in a row along x, in a kit world and, placed the same, in a
// bare native collision world to compare with.
struct QueryScene {
    QueryScene()
    {
        const Vec4 hull[6] = {{-1, -1, -1}, {1, -1, -0.5f}, {0, 1.2f, 0}, {0.5f, -0.5f, 1}, {-0.7f, 0.3f, 0.9f}, {0.9f, 0.8f, -0.8f}};
        box = ShapeRef::Adopt(MakeBox(Vec4(1.5f, 1.0f, 2.0f)));
        shapes.push_back(box);
        shapes.push_back(ShapeRef::Adopt(MakeSphere(1.3f)));
        shapes.push_back(ShapeRef::Adopt(MakeCapsule(Vec4(0, -1, 0), Vec4(0, 1, 0), 0.6f)));
        shapes.push_back(ShapeRef::Adopt(MakeCapsule(Vec4(-1, -0.5f, 0), Vec4(1, 0.8f, 0.3f), 0.5f)));
        shapes.push_back(ShapeRef::Adopt(MakeConvex(hull, 6, 0.05f)));
        shapes.push_back(ShapeRef::Adopt(MakeTestMesh()));
        CompoundInstance in[3] = {
            {box.Get(), QsTransform::Make(Vec4(0, 0, -2), Quat::FromAxisAngle(Vec4(0, 1, 0), 0.4f), Vec4(0.5f, 0.5f, 0.5f)), 1},
            {shapes[1].Get(), QsTransform::Make(Vec4(0, 1, 1.5f), Quat()), 2},
            {shapes[5].Get(), QsTransform::Make(Vec4(0, -1, 0), Quat(), Vec4(0.5f, 1, 0.5f)), 3},
        };
        shapes.push_back(ShapeRef::Adopt(MakeCompound(in, 3)));
        shapes.push_back(ShapeRef::Adopt(MakeHeightField(hills, Vec4(0.4f, 1.0f, 0.4f))));
        for (size_t i = 0; i < shapes.size(); ++i)
            shapes[i]->SetUserData((uint64_t{0x10} << 32) | (100 + i));

        world = World::Create(WorldDesc{});
        for (size_t i = 0; i < shapes.size(); ++i) {
            BodyDesc d;
            d.shape = shapes[i].Get();
            d.position[0] = 10.0 * static_cast<double>(i);
            d.position[1] = 0.0;
            d.position[2] = i == 7 ? -3.2 : 0.0;  // the height field's corner is its origin
            // Turned a little each, except the height field, whose cells the tests aim at.
            d.rotation = i == 7 ? Quat() : Quat::FromAxisAngle(Vec4(0.3f, 1, 0.2f).Normalized3(), 0.1f * static_cast<float>(i));
            d.filterWord = 0x20 | static_cast<uint32_t>(i % 3 == 0 ? 0 : 1);
            d.motion = MotionType::Static;
            bodies.push_back(world->GetWriter().CreateBody(d, true));
            placed.push_back(QsTransform::Make(Vec4(static_cast<float>(d.position[0]), 0, static_cast<float>(d.position[2])), d.rotation));
        }
        world->Step(1.0f / 60.0f);  // let the broad phase settle its trees
        BuildBare();
    }

    void BuildBare()
    {
        bare.objects.clear();
        bare.world = std::make_unique<btCollisionWorld>(&bare.dispatcher, &bare.broadphase, &bare.configuration);
        for (size_t i = 0; i < shapes.size(); ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes[i]->Native().shape.get());
            o->setWorldTransform(PlaceNative(shapes[i]->Native(), ToNativeTransform(placed[i])));
            o->setUserIndex(static_cast<int>(i));
            bare.world->addCollisionObject(o.get());
            bare.objects.push_back(std::move(o));
        }
        bare.world->updateAabbs();
    }

    int IndexOf(BodyId body) const
    {
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i] == body)
                return static_cast<int>(i);
        return -1;
    }

    struct Bare {
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher{&configuration};
        btDbvtBroadphase broadphase;
        std::unique_ptr<btCollisionWorld> world;
        std::vector<std::unique_ptr<btCollisionObject>> objects;
    } bare;

    HillSource hills;
    ShapeRef box;
    std::vector<ShapeRef> shapes;
    std::unique_ptr<World> world;
    std::vector<BodyId> bodies;
    std::vector<QsTransform> placed;
};

struct RayCase {
    Vec4 from, to;
};

std::vector<RayCase> MakeRays(uint32_t seed, int count)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> along(-3.0f, 76.0f);
    std::uniform_real_distribution<float> side(-4.0f, 4.0f);
    std::vector<RayCase> rays;
    for (int i = 0; i < count; ++i) {
        const float x = along(rng);
        const float z = side(rng);
        if (i % 3 == 2)
            rays.push_back({Vec4(x - 6, side(rng) * 0.3f, z), Vec4(x + 6, side(rng) * 0.3f, z)});  // sideways
        else
            rays.push_back({Vec4(x, 10, z), Vec4(x + side(rng) * 0.2f, -10, z)});  // down
    }
    return rays;
}

TEST(KitQuery, RaysMatchTheBareLibrary)
{
    QueryScene s;
    int hitsSeen = 0;
    std::vector<int> kindsHit(s.shapes.size(), 0);
    for (const RayCase& ray : MakeRays(7, 3000)) {
        ClosestHitCollector ours;
        ASSERT_TRUE(s.world->GetReader().CastRay({ray.from, ray.to}, ours));
        btCollisionWorld::ClosestRayResultCallback bare(ToNative(ray.from), ToNative(ray.to));
        s.bare.world->rayTest(ToNative(ray.from), ToNative(ray.to), bare);
        // The bare library also hits the hole cells; those rays are checked apart.
        if (bare.hasHit() && bare.m_collisionObject->getUserIndex() == 7)
            continue;
        ASSERT_EQ(ours.HasHit(), bare.hasHit()) << ray.from.x << " " << ray.from.z;
        if (!ours.HasHit())
            continue;
        ++hitsSeen;
        const int index = s.IndexOf(ours.Hit().body);
        EXPECT_EQ(index, bare.m_collisionObject->getUserIndex());
        EXPECT_NEAR(ours.Hit().fraction, bare.m_closestHitFraction, 1e-5f);
        EXPECT_NEAR(ours.Hit().normal.Dot3(FromNative(bare.m_hitNormalWorld)), 1.0f, 1e-3f);
        kindsHit[static_cast<size_t>(index)]++;
    }
    EXPECT_GT(hitsSeen, 300);
    for (size_t i = 0; i + 1 < kindsHit.size(); ++i)
        EXPECT_GT(kindsHit[i], 10) << "shape " << i;
}

TEST(KitQuery, HeightFieldHolesAreNeverHitAndKeysNameTheCell)
{
    QueryScene s;
    const ShapeNative& field = s.shapes[7]->Native();
    (void)field;
    int holeRays = 0;
    // Rays straight down through every cell centre and its two triangles.
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            for (int tri = 0; tri < 2; ++tri) {
                // Triangle 0 holds the corner (c, r + 1): above the diagonal in (x, z).
                const float fx = tri == 0 ? 0.25f : 0.75f;
                const float fz = tri == 0 ? 0.75f : 0.25f;
                const Vec4 local((c + fx) * 0.4f, 0, (r + fz) * 0.4f);
                const Vec4 world = s.placed[7].TransformPoint(local);
                ClosestHitCollector hit;
                s.world->GetReader().CastRay({world + Vec4(0, 5, 0), world - Vec4(0, 5, 0)}, hit);
                if (s.hills.IsHole(c, r)) {
                    ++holeRays;
                    // Below the hole there is nothing of the field.
                    EXPECT_FALSE(hit.HasHit() && hit.Hit().body == s.bodies[7]) << c << "," << r;
                    continue;
                }
                ASSERT_TRUE(hit.HasHit()) << c << "," << r;
                EXPECT_EQ(hit.Hit().body, s.bodies[7]);
                EXPECT_EQ(hit.Hit().key, (r * 17 + c) * 2 + tri) << c << "," << r;
            }
        }
    }
    EXPECT_GT(holeRays, 0);
}

TEST(KitQuery, HeightFieldRaysReportColumnAsPartAndRowAsTriangle)
{
    // The native ray walk names a height-field cell by (part = column, triangle = row); the
    // kit's keys depend on it.
    HillSource hills;
    ShapeRef field = ShapeRef::Adopt(MakeHeightField(hills, Vec4(1, 1, 1)));
    btCollisionObject object;
    object.setCollisionShape(field->Native().shape.get());
    const btTransform placed = PlaceNative(field->Native(), btTransform::getIdentity());
    object.setWorldTransform(placed);
    struct Probe final : btCollisionWorld::RayResultCallback {
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override
        {
            part = r.m_localShapeInfo->m_shapePart;
            triangle = r.m_localShapeInfo->m_triangleIndex;
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
        int part = -1, triangle = -1;
    } probe;
    const btTransform from(btQuaternion::getIdentity(), btVector3(3.5f, 5, 9.5f));
    const btTransform to(btQuaternion::getIdentity(), btVector3(3.5f, -5, 9.5f));
    btCollisionWorld::rayTestSingle(from, to, &object, field->Native().shape.get(), placed, probe);
    EXPECT_EQ(probe.part, 3);
    EXPECT_EQ(probe.triangle, 9);
}

TEST(KitQuery, SphereCastsMatchTheBareLibrary)
{
    QueryScene s;
    ShapeRef sphere = ShapeRef::Adopt(MakeSphere(0.35f));
    int hitsSeen = 0;
    for (const RayCase& ray : MakeRays(11, 1200)) {
        ClosestHitCollector ours;
        ShapeCastQuery q;
        q.shape = sphere.Get();
        q.start = QsTransform::Make(ray.from, Quat());
        q.displacement = ray.to - ray.from;
        ASSERT_TRUE(s.world->GetReader().CastShape(q, ours));
        btCollisionWorld::ClosestConvexResultCallback bare(ToNative(ray.from), ToNative(ray.to));
        s.bare.world->convexSweepTest(static_cast<btConvexShape*>(sphere->Native().shape.get()),
                                      btTransform(btQuaternion::getIdentity(), ToNative(ray.from)),
                                      btTransform(btQuaternion::getIdentity(), ToNative(ray.to)), bare, 0.0f);
        if (bare.hasHit() && bare.m_hitCollisionObject->getUserIndex() == 7)
            continue;
        if (ours.HasHit() && s.IndexOf(ours.Hit().body) == 7)
            continue;
        ASSERT_EQ(ours.HasHit(), bare.hasHit()) << ray.from.x << " " << ray.from.z;
        if (!ours.HasHit())
            continue;
        ++hitsSeen;
        EXPECT_EQ(s.IndexOf(ours.Hit().body), bare.m_hitCollisionObject->getUserIndex());
        EXPECT_NEAR(ours.Hit().fraction, bare.m_closestHitFraction, 1e-5f);
    }
    EXPECT_GT(hitsSeen, 300);
}

TEST(KitQuery, AabbAndClosestPointsMatchTheBareLibrary)
{
    QueryScene s;
    ShapeRef probe = ShapeRef::Adopt(MakeSphere(0.5f));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> along(-3.0f, 76.0f);
    std::uniform_real_distribution<float> side(-3.0f, 3.0f);
    int near = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec4 centre(along(rng), side(rng), side(rng));
        // Bounding boxes: the bodies whose native bounds meet the box.
        const Vec4 half(1.0f, 1.0f, 1.0f);
        struct Bodies final : BodyCollector {
            void AddBody(BodyId b) override { found.push_back(b); }
            std::vector<BodyId> found;
        } ours;
        ASSERT_TRUE(s.world->GetReader().QueryAabbBodies({centre - half, centre + half}, ours));
        std::vector<int> expected;
        for (size_t k = 0; k < s.bare.objects.size(); ++k) {
            btVector3 lo, hi;
            s.bare.objects[k]->getCollisionShape()->getAabb(s.bare.objects[k]->getWorldTransform(), lo, hi);
            if (TestAabbAgainstAabb2(lo, hi, ToNative(centre - half), ToNative(centre + half)))
                expected.push_back(static_cast<int>(k));
        }
        std::vector<int> got;
        for (BodyId b : ours.found)
            got.push_back(s.IndexOf(b));
        std::sort(got.begin(), got.end());
        // Compound bodies count when one of their children meets the box, which the bare
        // bounds of the whole compound over-estimate; compare the others exactly.
        for (int k : expected) {
            if (k != 6) {
                EXPECT_TRUE(std::find(got.begin(), got.end(), k) != got.end()) << k;
            }
        }
        for (int k : got)
            EXPECT_TRUE(std::find(expected.begin(), expected.end(), k) != expected.end()) << k;

        // Closest points within 1.5 m: the nearest body and its distance.
        ClosestPointsQuery q;
        q.shape = probe.Get();
        q.transform = QsTransform::Make(centre, Quat());
        q.maxDistance = 1.5f;
        ClosestHitCollector closest;
        ASSERT_TRUE(s.world->GetReader().ClosestPoints(q, closest));
        struct Nearest final : btCollisionWorld::ContactResultCallback {
            btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override
            {
                distance = std::min(distance, p.getDistance());
                return 0;
            }
            float distance = std::numeric_limits<float>::max();
        };
        btCollisionObject query;
        query.setCollisionShape(probe->Native().shape.get());
        query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToNative(centre)));
        float bareBest = std::numeric_limits<float>::max();
        int bareIndex = -1;
        for (size_t k = 0; k < s.bare.objects.size(); ++k) {
            Nearest n;
            n.m_closestDistanceThreshold = 1.5f;
            s.bare.world->contactPairTest(&query, s.bare.objects[k].get(), n);
            if (n.distance < bareBest) {
                bareBest = n.distance;
                bareIndex = static_cast<int>(k);
            }
        }
        if (bareIndex == 7 || (closest.HasHit() && s.IndexOf(closest.Hit().body) == 7))
            continue;  // hole cells: the bare field has triangles there
        ASSERT_EQ(closest.HasHit(), bareBest <= 1.5f) << centre.x << " " << centre.y << " " << centre.z;
        if (!closest.HasHit())
            continue;
        ++near;
        EXPECT_EQ(s.IndexOf(closest.Hit().body), bareIndex);
        EXPECT_NEAR(closest.Hit().fraction, bareBest, 1e-4f);
    }
    EXPECT_GT(near, 50);
}

TEST(KitQuery, QueriesAgreeAfterAShift)
{
    QueryScene s;
    const std::vector<RayCase> rays = MakeRays(3, 600);
    std::vector<QueryHit> before;
    for (const RayCase& ray : rays) {
        ClosestHitCollector hit;
        s.world->GetReader().CastRay({ray.from, ray.to}, hit);
        before.push_back(hit.HasHit() ? hit.Hit() : QueryHit{});
    }
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> offset(-500.0f, 500.0f);
    const Vec4 shift(offset(rng), offset(rng), offset(rng));
    ASSERT_TRUE(s.world->Shift(shift));
    for (size_t i = 0; i < rays.size(); ++i) {
        ClosestHitCollector hit;
        s.world->GetReader().CastRay({rays[i].from + shift, rays[i].to + shift}, hit);
        const QueryHit after = hit.HasHit() ? hit.Hit() : QueryHit{};
        ASSERT_EQ(after.body, before[i].body) << i;
        // A ray that grazes a face (as one entering a box's bottom at 1 degree) turns float
        // rounding at the new place into a long way along the ray: those compare by body only.
        const Vec4 dir = (rays[i].to - rays[i].from).Normalized3();
        if (std::fabs(after.normal.Dot3(dir)) > 0.2f) {
            EXPECT_NEAR(after.fraction, before[i].fraction, 1e-3f) << i;
        }
        EXPECT_EQ(after.key, before[i].key);
    }
}

// Records every question and refuses one leaf.
struct RecordingFilter final : QueryFilter {
    bool IsHitEnabled(uint32_t word, uint64_t data) const override
    {
        asked.emplace_back(word, data);
        return data != refused;
    }
    mutable std::vector<std::pair<uint32_t, uint64_t>> asked;
    uint64_t refused = 0;
};

TEST(KitQuery, FilterIsAskedOncePerLeafAndRefusesExactlyThatHit)
{
    QueryScene s;
    RecordingFilter filter;
    // A ray along the whole row meets every body's bounds.
    RayQuery q{Vec4(-5, 0.1f, 0.05f), Vec4(80, 0.1f, 0.05f), &filter, nullptr};
    AllHitsCollector<64> all;
    ASSERT_TRUE(s.world->GetReader().CastRay(q, all));
    // One question per leaf whose bounds the ray crosses: the bodies, and each child of the
    // compound on its own.
    size_t candidates = 0;
    for (size_t i = 0; i < s.shapes.size(); ++i) {
        const btTransform body = PlaceNative(s.shapes[i]->Native(), ToNativeTransform(s.placed[i]));
        std::vector<btTransform> leaves;
        std::vector<const btCollisionShape*> leafShapes;
        if (i == 6) {
            const auto* compound = static_cast<const btCompoundShape*>(s.shapes[i]->Native().shape.get());
            for (int c = 0; c < compound->getNumChildShapes(); ++c) {
                leaves.push_back(body * compound->getChildTransform(c));
                leafShapes.push_back(compound->getChildShape(c));
            }
        } else {
            leaves.push_back(body);
            leafShapes.push_back(s.shapes[i]->Native().shape.get());
        }
        for (size_t l = 0; l < leaves.size(); ++l) {
            btVector3 lo, hi;
            leafShapes[l]->getAabb(leaves[l], lo, hi);
            btScalar param = 1.0f;
            btVector3 normal;
            if (btRayAabb(ToNative(q.from), ToNative(q.to), lo, hi, param, normal))
                ++candidates;
        }
    }
    EXPECT_EQ(filter.asked.size(), candidates);
    EXPECT_GE(candidates, 6u);
    for (const auto& [word, data] : filter.asked) {
        // Body words of group 0 give way to the shape's word (the high half of its data).
        const uint64_t i = (data & 0xFFFFFFFF) - 100;
        if (i < s.shapes.size() && i != 0 && i != 1 && i != 5) {  // shapes the compound shares
            EXPECT_EQ(word, i % 3 == 0 ? 0x10u : (0x20u | 1u)) << i;
        }
    }
    std::vector<BodyId> everyone;
    for (int i = 0; i < all.Count(); ++i)
        everyone.push_back(all.Hit(i).body);

    filter.asked.clear();
    filter.refused = (uint64_t{0x10} << 32) | 102;  // the capsule
    AllHitsCollector<64> fewer;
    ASSERT_TRUE(s.world->GetReader().CastRay(q, fewer));
    std::vector<BodyId> rest;
    for (int i = 0; i < fewer.Count(); ++i)
        rest.push_back(fewer.Hit(i).body);
    std::vector<BodyId> expected;
    for (BodyId b : everyone)
        if (b != s.bodies[2])
            expected.push_back(b);
    EXPECT_EQ(rest, expected);
    EXPECT_LT(rest.size(), everyone.size());
}

TEST(KitQuery, CompoundHitsNameTheChild)
{
    QueryScene s;
    struct Codec final : ShapeTagCodec {
        void Decode(uint16_t tag, uint32_t* word, uint64_t* data) const override
        {
            *word = 0x40;
            *data = 1000 + tag;
        }
    } codec;
    const Vec4 top = s.placed[6].TransformPoint(Vec4(0, 1, 1.5f));  // the sphere child's centre
    RayQuery q{top + Vec4(0, 5, 0), top - Vec4(0, 5, 0), nullptr, &codec};
    ClosestHitCollector hit;
    ASSERT_TRUE(s.world->GetReader().CastRay(q, hit));
    ASSERT_TRUE(hit.HasHit());
    EXPECT_EQ(hit.Hit().body, s.bodies[6]);
    EXPECT_EQ(hit.Hit().key, (1 << kShapeKeyChildShift) | kShapeKeyChildMask);
    EXPECT_EQ(hit.Hit().shapeUserData & 0xFFFFFFFF, 1002u);
    ShapeKey inner;
    EXPECT_EQ(GetLeaf(*s.shapes[6], hit.Hit().key, &inner), s.shapes[6]->Child(1));
}

TEST(KitQuery, CastShapeReportsStartOverlaps)
{
    QueryScene s;
    ShapeRef sphere = ShapeRef::Adopt(MakeSphere(0.5f));
    ShapeCastQuery q;
    q.shape = sphere.Get();
    q.start = QsTransform::Make(Vec4(10, 0, 0), Quat());  // inside the sphere body
    q.displacement = Vec4(0, 10, 0);
    ClosestHitCollector hits;
    AllHitsCollector<8> start;
    ASSERT_TRUE(s.world->GetReader().CastShape(q, hits, &start));
    ASSERT_EQ(start.Count(), 1);
    EXPECT_EQ(start.Hit(0).body, s.bodies[1]);
    EXPECT_LT(start.Hit(0).fraction, 0.0f);

    ShapeRef mesh = ShapeRef::Adopt(MakeTestMesh());
    q.shape = mesh.Get();
    EXPECT_FALSE(s.world->GetReader().CastShape(q, hits));  // only convex shapes are cast
    q.shape = sphere.Get();
    q.displacement = Vec4(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    EXPECT_FALSE(s.world->GetReader().CastShape(q, hits));
    EXPECT_FALSE(s.world->GetReader().CastRay({Vec4(0, std::numeric_limits<float>::infinity(), 0), Vec4()}, hits));
}

// Runs `run` on `count` threads at once; each must give exactly the one-thread hits.
template <typename Run>
void ExpectThreadsAgree(int count, Run& run, const std::vector<QueryHit>& serial)
{
    std::vector<std::vector<QueryHit>> results(static_cast<size_t>(count));
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&run, &r] { run(r); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results) {
        ASSERT_EQ(r.size(), serial.size());
        for (size_t i = 0; i < r.size(); ++i) {
            ASSERT_EQ(r[i].body, serial[i].body) << i;
            ASSERT_EQ(r[i].fraction, serial[i].fraction) << i;
            ASSERT_EQ(r[i].key, serial[i].key) << i;
        }
    }
}

TEST(KitQuery, ManyThreadsGiveTheOneThreadResults)
{
    QueryScene s;
    const std::vector<RayCase> rays = MakeRays(21, 10000);
    auto run = [&](std::vector<QueryHit>& out) {
        out.clear();
        for (const RayCase& ray : rays) {
            ClosestHitCollector hit;
            s.world->GetReader().CastRay({ray.from, ray.to}, hit);
            out.push_back(hit.HasHit() ? hit.Hit() : QueryHit{});
        }
    };
    std::vector<QueryHit> serial;
    run(serial);
    ExpectThreadsAgree(8, run, serial);
}

TEST(KitQuery, ClosestPointsFromManyThreadsShareTheWorldsDispatchers)
{
    QueryScene s;
    const std::vector<RayCase> probes = MakeRays(5, 400);
    ShapeRef sphere = ShapeRef::Adopt(MakeSphere(0.4f, Vec4(0, 0.1f, 0)));
    auto run = [&](std::vector<QueryHit>& out) {
        out.clear();
        for (const RayCase& probe : probes) {
            ClosestPointsQuery q;
            q.shape = sphere.Get();
            q.transform.translation = probe.from;
            q.maxDistance = 4.0f;
            ClosestHitCollector hit;
            s.world->GetReader().ClosestPoints(q, hit);
            out.push_back(hit.HasHit() ? hit.Hit() : QueryHit{});
        }
    };
    std::vector<QueryHit> serial;
    run(serial);
    size_t found = 0;
    for (const QueryHit& h : serial)
        found += h.body != kInvalidBodyId ? 1 : 0;
    EXPECT_GT(found, serial.size() / 4);
    ExpectThreadsAgree(6, run, serial);
    // A dispatcher is lent per running query and kept: never more than the threads that ran.
    EXPECT_GE(s.world->Native().queryDispatches.size(), 1u);
    EXPECT_LE(s.world->Native().queryDispatches.size(), 7u);
}

TEST(KitQuery, GeometryRoutines)
{
    const Vec4 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    Vec4 onSegment, onPolygon;
    float distance = -1.0f;
    ASSERT_TRUE(SegmentPolygonClosest(Vec4(1, 3, 1), Vec4(1, 1, 1), square, 4, &onSegment, &onPolygon, &distance));
    EXPECT_NEAR(distance, 1.0f, 1e-4f);
    EXPECT_NEAR(onSegment.y, 1.0f, 1e-4f);
    EXPECT_NEAR(onPolygon.y, 0.0f, 1e-4f);
    EXPECT_NEAR(onPolygon.x, 1.0f, 1e-4f);
    ASSERT_TRUE(SegmentPolygonClosest(Vec4(4, 1, 1), Vec4(5, 1, 1), square, 4, &onSegment, &onPolygon, &distance));
    EXPECT_NEAR(distance, std::sqrt(5.0f), 1e-4f);
    EXPECT_FALSE(SegmentPolygonClosest(Vec4(), Vec4(1, 0, 0), square, 2, nullptr, nullptr, nullptr));

    ShapeRef a = ShapeRef::Adopt(MakeSphere(1.0f));
    ShapeRef b = ShapeRef::Adopt(MakeBox(Vec4(1, 1, 1)));
    Vec4 pa, pb;
    ASSERT_TRUE(ConvexConvexClosest(*a, QsTransform::Make(Vec4(0, 0, 0), Quat()), *b,
                                    QsTransform::Make(Vec4(4, 0, 0), Quat()), &pa, &pb, &distance));
    EXPECT_NEAR(distance, 2.0f, 2e-3f);
    EXPECT_NEAR(pa.x, 1.0f, 2e-3f);
    EXPECT_NEAR(pb.x, 3.0f, 2e-3f);
    ASSERT_TRUE(ConvexConvexClosest(*a, QsTransform::Make(Vec4(0, 0, 0), Quat()), *b,
                                    QsTransform::Make(Vec4(1.5f, 0, 0), Quat()), &pa, &pb, &distance));
    EXPECT_NEAR(distance, -0.5f, 2e-3f);
    ShapeRef mesh = ShapeRef::Adopt(MakeTestMesh());
    EXPECT_FALSE(ConvexConvexClosest(*a, QsTransform(), *mesh, QsTransform(), &pa, &pb, &distance));
}

TEST(KitQuery, PairFilterCompactsInPlace)
{
    struct EvenOnly final : PairFilter {
        bool Accept(const BodyPair& p) const override { return (p.a % 2) == 0; }
    } filter;
    BodyPair pairs[6];
    for (int i = 0; i < 6; ++i)
        pairs[i].a = i;
    ASSERT_EQ(filter.FilterPairs(pairs, 6), 3);
    EXPECT_EQ(pairs[0].a, 0);
    EXPECT_EQ(pairs[1].a, 2);
    EXPECT_EQ(pairs[2].a, 4);
}

}  // namespace
}  // namespace kit

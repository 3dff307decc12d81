// Step signals and per-body contact events.
#include "host/kit/kit_world.h"

#include "host/kit/kit_world_native.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kit {
namespace {

// Two unit boxes without gravity whose places the test sets before every step.
struct TwoBoxes {
    TwoBoxes()
    {
        WorldDesc desc;
        desc.gravity = Vec4();
        world = World::Create(desc);
        cube = ShapeRef::Adopt(MakeBox(Vec4(0.5f, 0.5f, 0.5f)));
        BodyDesc d;
        d.shape = cube.Get();
        d.motion = MotionType::Dynamic;
        a = world->GetWriter().CreateBody(d, true);
        d.position[0] = 3.0;
        b = world->GetWriter().CreateBody(d, true);
    }

    // Places the boxes `gap` apart (negative: overlapping) at rest and steps once.
    void StepAt(float gap)
    {
        Writer& w = world->GetWriter();
        const double pa[3] = {0.0, 0.0, 0.0};
        const double pb[3] = {1.0 + gap, 0.0, 0.0};
        w.SetTransform(a, pa, Quat());
        w.SetTransform(b, pb, Quat());
        w.SetVelocity(a, Vec4(), Vec4());
        w.SetVelocity(b, Vec4(), Vec4());
        w.SetActive(a, true);
        w.SetActive(b, true);
        ASSERT_TRUE(world->Step(1.0f / 60.0f));
    }

    std::unique_ptr<World> world;
    ShapeRef cube;
    BodyId a;
    BodyId b;
};

struct Recorder {
    std::vector<std::string> log;
    std::vector<ManifoldEvent> manifolds;
    std::vector<ContactImpulseEvent> impulses;
    bool disable = false;
    float scale = 1.0f;

    static void OnContact(void* self, const ContactSignalEvent& e)
    {
        static_cast<Recorder*>(self)->log.push_back(e.type == ContactSignalEvent::Type::Started ? "started" : "ended");
    }
    static void OnManifold(void* self, ManifoldEvent& e)
    {
        auto* r = static_cast<Recorder*>(self);
        r->manifolds.push_back(e);
        for (int i = 0; i < e.pointCount; ++i)
            e.values[i] *= r->scale;
        e.disabled = r->disable;
    }
    static void OnImpulse(void* self, const ContactImpulseEvent& e)
    {
        static_cast<Recorder*>(self)->impulses.push_back(e);
    }
};

TEST(KitWorldEvent, ContactsStartOnceAManifoldEventPerTouchingStepAndEndOnce)
{
    TwoBoxes s;
    Recorder r;
    Writer& w = s.world->GetWriter();
    ASSERT_TRUE(w.EnableFlags(s.a, kBodyContactSignals | kBodyManifoldEvents));
    ASSERT_TRUE(w.SubscribeContactEvents(s.a, &r, &Recorder::OnContact));
    ASSERT_TRUE(w.SubscribeManifoldEvents(s.a, &r, &Recorder::OnManifold));

    const float gaps[] = {1.0f, 1.0f, -0.01f, -0.01f, -0.01f, -0.01f, 1.0f, 1.0f, -0.01f, 1.0f};
    int touching = 0;
    for (float gap : gaps) {
        s.StepAt(gap);
        touching += gap < 0.0f ? 1 : 0;
    }
    EXPECT_EQ(r.log, (std::vector<std::string>{"started", "ended", "started", "ended"}));
    ASSERT_EQ(static_cast<int>(r.manifolds.size()), touching);
    const ManifoldEvent::Type expected[] = {ManifoldEvent::Type::Created, ManifoldEvent::Type::Updated,
                                            ManifoldEvent::Type::Updated, ManifoldEvent::Type::Updated,
                                            ManifoldEvent::Type::Created};
    for (size_t i = 0; i < r.manifolds.size(); ++i) {
        const ManifoldEvent& e = r.manifolds[i];
        EXPECT_EQ(e.type, expected[i]) << i;
        EXPECT_TRUE((e.bodies[0] == s.a && e.bodies[1] == s.b) || (e.bodies[0] == s.b && e.bodies[1] == s.a));
        EXPECT_GT(e.pointCount, 0);
        for (int p = 0; p < e.pointCount; ++p) {
            EXPECT_NEAR(e.distances[p], -0.01f, 0.005f);
            EXPECT_NEAR(e.positions[p].x, 0.495f, 0.02f);  // where the faces overlap
        }
        EXPECT_NEAR(std::fabs(e.normal.x), 1.0f, 1e-4f);
    }

    // Without the flags nothing arrives, subscribed or not; unsubscribing ends delivery too.
    r = Recorder{};
    ASSERT_TRUE(w.DisableFlags(s.a, kBodyContactSignals | kBodyManifoldEvents));
    s.StepAt(-0.01f);
    s.StepAt(1.0f);
    EXPECT_TRUE(r.log.empty());
    EXPECT_TRUE(r.manifolds.empty());
    ASSERT_TRUE(w.EnableFlags(s.a, kBodyContactSignals | kBodyManifoldEvents));
    EXPECT_TRUE(w.UnsubscribeContactEvents(s.a, &r, &Recorder::OnContact));
    EXPECT_TRUE(w.UnsubscribeManifoldEvents(s.a, &r, &Recorder::OnManifold));
    EXPECT_FALSE(w.UnsubscribeManifoldEvents(s.a, &r, &Recorder::OnManifold));
    s.StepAt(-0.01f);
    EXPECT_TRUE(r.log.empty());
    EXPECT_TRUE(r.manifolds.empty());
    EXPECT_FALSE(w.SubscribeContactEvents(kInvalidBodyId, &r, &Recorder::OnContact));
}

TEST(KitWorldEvent, ImpulseEventsCarryTheAppliedImpulse)
{
    TwoBoxes s;
    Recorder r;
    Writer& w = s.world->GetWriter();
    ASSERT_TRUE(w.EnableFlags(s.b, kBodyImpulseEvents));
    ASSERT_TRUE(w.SubscribeImpulseEvents(s.b, &r, &Recorder::OnImpulse));
    s.StepAt(1.0f);
    EXPECT_TRUE(r.impulses.empty());
    for (int step = 0; step < 3; ++step) {
        s.StepAt(-0.02f);
        ASSERT_EQ(r.impulses.size(), static_cast<size_t>(step + 1));
        const ContactImpulseEvent& e = r.impulses.back();
        EXPECT_EQ(e.type, step == 0 ? ContactImpulseEvent::Type::Started : ContactImpulseEvent::Type::Continued);
        // The same numbers the solver left in the manifold.
        btCollisionDispatcher& d = s.world->Native().dispatcher;
        ASSERT_EQ(d.getNumManifolds(), 1);
        const btPersistentManifold& m = *d.getManifoldByIndexInternal(0);
        float total = 0.0f;
        for (int p = 0; p < m.getNumContacts(); ++p)
            total += m.getContactPoint(p).getAppliedImpulse() > 0.0f ? m.getContactPoint(p).getAppliedImpulse() : 0.0f;
        float reported = 0.0f;
        for (int p = 0; p < e.pointCount; ++p) {
            EXPECT_GT(e.impulses[p], 0.0f);
            reported += e.impulses[p];
        }
        EXPECT_FLOAT_EQ(reported, total);
        EXPECT_GT(reported, 0.0f);
    }
    s.StepAt(1.0f);
    s.StepAt(-0.02f);
    EXPECT_EQ(r.impulses.back().type, ContactImpulseEvent::Type::Started);
}

TEST(KitWorldEvent, ADisabledManifoldPushesNothingAndValuesReachTheSolver)
{
    TwoBoxes s;
    Recorder r;
    Writer& w = s.world->GetWriter();
    ASSERT_TRUE(w.EnableFlags(s.a, kBodyManifoldEvents | kBodyImpulseEvents));
    ASSERT_TRUE(w.SubscribeManifoldEvents(s.a, &r, &Recorder::OnManifold));
    ASSERT_TRUE(w.SubscribeImpulseEvents(s.a, &r, &Recorder::OnImpulse));

    r.disable = true;
    s.StepAt(-0.02f);
    Vec4 va, vb, angular;
    ASSERT_TRUE(w.Velocity(s.a, &va, &angular));
    ASSERT_TRUE(w.Velocity(s.b, &vb, &angular));
    EXPECT_EQ(r.manifolds.size(), 1u);
    EXPECT_TRUE(r.impulses.empty());
    EXPECT_EQ(va.x, 0.0f);
    EXPECT_EQ(vb.x, 0.0f);

    r.disable = false;
    s.StepAt(-0.02f);
    ASSERT_TRUE(w.Velocity(s.a, &va, &angular));
    EXPECT_LT(va.x, -0.01f);  // pushed apart now
    EXPECT_EQ(r.impulses.size(), 1u);
    // A value written by a handler is what the point keeps.
    r.scale = 0.0f;
    s.StepAt(-0.02f);
    const btPersistentManifold& m = *s.world->Native().dispatcher.getManifoldByIndexInternal(0);
    ASSERT_GT(m.getNumContacts(), 0);
    EXPECT_EQ(m.getContactPoint(0).m_combinedRestitution, 0.0f);
}

TEST(KitWorldEvent, StepSignalsComeInOrderWithTheStepInput)
{
    TwoBoxes s;
    struct Log {
        std::vector<std::string> calls;
        StepInfo pre, post;
    } log;
    World& world = *s.world;
    world.PreStep().Subscribe(&log, [](void* o, World*, const StepInfo& i) {
        static_cast<Log*>(o)->calls.push_back("pre");
        static_cast<Log*>(o)->pre = i;
    });
    world.PostCollide().Subscribe(&log, [](void* o, World*) { static_cast<Log*>(o)->calls.push_back("collide"); });
    world.PostSolve().Subscribe(&log, [](void* o, World*) { static_cast<Log*>(o)->calls.push_back("solve"); });
    world.PostStep().Subscribe(&log, [](void* o, World*, const StepInfo& i) {
        static_cast<Log*>(o)->calls.push_back("post");
        static_cast<Log*>(o)->pre = static_cast<Log*>(o)->pre;
        static_cast<Log*>(o)->post = i;
    });
    ASSERT_TRUE(world.Step(0.025f));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"pre", "collide", "solve", "post"}));
    EXPECT_FLOAT_EQ(log.pre.deltaTime, 0.025f);
    EXPECT_FLOAT_EQ(log.pre.inverseDeltaTime, 40.0f);
    EXPECT_FLOAT_EQ(log.post.deltaTime, 0.025f);
}

TEST(KitWorldEvent, DispatchedContactsReachBothBodiesManifoldSubscribers)
{
    TwoBoxes s;
    Recorder ra, rb;
    Writer& w = s.world->GetWriter();
    w.EnableFlags(s.a, kBodyManifoldEvents);
    w.EnableFlags(s.b, kBodyManifoldEvents);
    w.SubscribeManifoldEvents(s.a, &ra, &Recorder::OnManifold);
    w.SubscribeManifoldEvents(s.b, &rb, &Recorder::OnManifold);
    struct Mover {
        BodyId a, b;
        bool sent = false;
    } mover{s.a, s.b};
    s.world->PostCollide().Subscribe(&mover, [](void* o, World* world) {
        auto* m = static_cast<Mover*>(o);
        ManifoldEvent e;
        e.bodies[0] = m->a;
        e.bodies[1] = m->b;
        e.pointCount = 1;
        e.positions[0] = Vec4(0.5f, 0, 0);
        m->sent = world->DispatchContactEvent(e);
        ManifoldEvent stale = e;
        stale.bodies[1] = kInvalidBodyId;
        EXPECT_FALSE(world->DispatchContactEvent(stale));
        stale.bodies[1] = m->b;
        stale.pointCount = 5;
        EXPECT_FALSE(world->DispatchContactEvent(stale));
    });
    s.StepAt(2.0f);  // far apart: only the dispatched contact
    EXPECT_TRUE(mover.sent);
    ASSERT_EQ(ra.manifolds.size(), 1u);
    ASSERT_EQ(rb.manifolds.size(), 1u);
    EXPECT_EQ(ra.manifolds[0].type, ManifoldEvent::Type::Dispatched);
    EXPECT_EQ(rb.manifolds[0].bodies[1], s.b);
}

TEST(KitWorldEvent, DestroyedBodiesTakeTheirSubscriptionsWithThem)
{
    TwoBoxes s;
    Recorder r;
    Writer& w = s.world->GetWriter();
    w.EnableFlags(s.a, kBodyContactSignals);
    w.SubscribeContactEvents(s.a, &r, &Recorder::OnContact);
    s.StepAt(-0.01f);
    ASSERT_EQ(r.log.size(), 1u);
    ASSERT_TRUE(w.DestroyBody(s.a));
    ASSERT_TRUE(s.world->Step(1.0f / 60.0f));  // the pair is gone; no one hears of it
    EXPECT_EQ(r.log.size(), 1u);
    EXPECT_EQ(s.world->Native().eventBodies, 0);
}

}  // namespace
}  // namespace kit

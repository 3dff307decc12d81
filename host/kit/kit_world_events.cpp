// Step signals and body events: what a step tells the program about its contacts.
//
// Events come from the native persistent manifolds, never mid-step: manifold and contact
// events at the end of the narrow phase (before the solver, so a handler can still change or
// drop the points), impulse events after the tick. Pairs are compared with the step before by
// their slot pair, kept in sorted vectors.
#include "host/kit/kit_world.h"

#include "host/kit/kit_world_native.h"

#include <algorithm>

namespace kit {

namespace {

bool Wants(const BodyRecord* r, uint32_t flags)
{
    return r != nullptr && r->signals != nullptr && (r->flags & flags) != 0;
}

bool Contains(const std::vector<EventPair>& sorted, uint64_t key)
{
    auto it = std::lower_bound(sorted.begin(), sorted.end(), EventPair{key, 0, 0});
    return it != sorted.end() && it->key == key;
}

// The manifold's pair as (key, id of body 0, id of body 1), or false when a side is no body of
// this world.
bool PairOf(const WorldNative& w, const btPersistentManifold& m, BodyRecord** ra, BodyRecord** rb, EventPair* pair)
{
    *ra = WorldNative::RecordOf(m.getBody0());
    *rb = WorldNative::RecordOf(m.getBody1());
    if (*ra == nullptr || *rb == nullptr)
        return false;
    const int sa = WorldNative::SlotOf(m.getBody0());
    const int sb = WorldNative::SlotOf(m.getBody1());
    *pair = EventPair{JoinedPairKey(sa, sb), w.IdOf(sa), w.IdOf(sb)};
    return true;
}

void FireManifold(BodyRecord* ra, BodyRecord* rb, ManifoldEvent& e)
{
    if (Wants(ra, kBodyManifoldEvents))
        ra->signals->manifold.Fire(e);
    if (rb != ra && Wants(rb, kBodyManifoldEvents))
        rb->signals->manifold.Fire(e);
}

void PreTick(btDynamicsWorld* world, btScalar dt)
{
    auto* w = static_cast<WorldNative*>(world->getWorldUserInfo());
    if (w->preStep.SubscriberCount() != 0)
        w->preStep.Fire(w->owner, StepInfo{dt, dt > 0.0f ? 1.0f / dt : 0.0f});
}

void PostTick(btDynamicsWorld* world, btScalar dt)
{
    static_cast<WorldNative*>(world->getWorldUserInfo())->AfterTick(dt);
}

}  // namespace

void NativeDynamicsWorld::performDiscreteCollisionDetection()
{
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    m_owner.AfterNarrowPhase();
}

void NativeDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo)
{
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    m_owner.AfterSolve();
}

void WorldNative::InstallStepCallbacks()
{
    world.setInternalTickCallback(&PreTick, this, true);
    world.setInternalTickCallback(&PostTick, this, false);
}

BodySignals* WorldNative::SignalsFor(BodyRecord& r)
{
    if (r.signals == nullptr) {
        r.signals = std::make_unique<BodySignals>();
        ++eventBodies;
    }
    return r.signals.get();
}

void WorldNative::DropSignals(BodyRecord& r)
{
    if (r.signals != nullptr) {
        r.signals.reset();
        --eventBodies;
    }
}

void WorldNative::AfterNarrowPhase()
{
    contactPairs.clear();
    manifoldPairs.clear();
    if (eventBodies > 0) {
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
            if (m.getNumContacts() == 0)
                continue;
            BodyRecord* ra;
            BodyRecord* rb;
            EventPair pair;
            if (!PairOf(*this, m, &ra, &rb, &pair))
                continue;
            if (Wants(ra, kBodyContactSignals) || Wants(rb, kBodyContactSignals))
                contactPairs.push_back(pair);
            if (!Wants(ra, kBodyManifoldEvents) && !Wants(rb, kBodyManifoldEvents))
                continue;
            manifoldPairs.push_back(pair);
            ManifoldEvent e;
            e.type = Contains(lastManifoldPairs, pair.key) ? ManifoldEvent::Type::Updated : ManifoldEvent::Type::Created;
            e.bodies[0] = pair.a;
            e.bodies[1] = pair.b;
            e.pointCount = std::min(m.getNumContacts(), kMaxManifoldPoints);
            e.normal = FromNative(m.getContactPoint(0).m_normalWorldOnB);
            for (int p = 0; p < e.pointCount; ++p) {
                const btManifoldPoint& point = m.getContactPoint(p);
                e.positions[p] = FromNative(point.m_positionWorldOnB);
                e.distances[p] = point.getDistance();
                e.values[p] = point.m_combinedRestitution;
            }
            FireManifold(ra, rb, e);
            if (e.disabled) {
                m.clearManifold();
                continue;
            }
            for (int p = 0; p < e.pointCount; ++p)
                m.getContactPoint(p).m_combinedRestitution = e.values[p];
        }
        std::sort(manifoldPairs.begin(), manifoldPairs.end());
        std::sort(contactPairs.begin(), contactPairs.end());
        // Started: in this step's set and not the last; ended: the other way round.
        ContactSignalEvent e;
        auto fire = [&](const EventPair& pair, ContactSignalEvent::Type type) {
            e.type = type;
            e.bodies[0] = pair.a;
            e.bodies[1] = pair.b;
            BodyRecord* ra = Find(pair.a);
            BodyRecord* rb = Find(pair.b);
            if (Wants(ra, kBodyContactSignals))
                ra->signals->contact.Fire(e);
            if (rb != ra && Wants(rb, kBodyContactSignals))
                rb->signals->contact.Fire(e);
        };
        for (const EventPair& pair : contactPairs) {
            if (!Contains(lastContactPairs, pair.key))
                fire(pair, ContactSignalEvent::Type::Started);
        }
        for (const EventPair& pair : lastContactPairs) {
            if (!Contains(contactPairs, pair.key))
                fire(pair, ContactSignalEvent::Type::Ended);
        }
    }
    contactPairs.swap(lastContactPairs);
    manifoldPairs.swap(lastManifoldPairs);
    if (postCollide.SubscriberCount() != 0)
        postCollide.Fire(owner);
}

void WorldNative::AfterSolve()
{
    if (postSolve.SubscriberCount() != 0)
        postSolve.Fire(owner);
}

void WorldNative::AfterTick(float dt)
{
    impulsePairs.clear();
    if (eventBodies > 0) {
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
            BodyRecord* ra;
            BodyRecord* rb;
            EventPair pair;
            if (m.getNumContacts() == 0 || !PairOf(*this, m, &ra, &rb, &pair))
                continue;
            if (!Wants(ra, kBodyImpulseEvents) && !Wants(rb, kBodyImpulseEvents))
                continue;
            ContactImpulseEvent e;
            for (int p = 0; p < m.getNumContacts() && e.pointCount < kMaxManifoldPoints; ++p) {
                const btManifoldPoint& point = m.getContactPoint(p);
                if (!(point.getAppliedImpulse() > 0.0f))
                    continue;
                if (e.pointCount == 0)
                    e.normal = FromNative(point.m_normalWorldOnB);
                e.positions[e.pointCount] = FromNative(point.m_positionWorldOnB);
                e.impulses[e.pointCount] = point.getAppliedImpulse();
                ++e.pointCount;
            }
            if (e.pointCount == 0)
                continue;
            impulsePairs.push_back(pair);
            e.type = Contains(lastImpulsePairs, pair.key) ? ContactImpulseEvent::Type::Continued
                                                          : ContactImpulseEvent::Type::Started;
            e.bodies[0] = pair.a;
            e.bodies[1] = pair.b;
            if (Wants(ra, kBodyImpulseEvents))
                ra->signals->impulse.Fire(e);
            if (rb != ra && Wants(rb, kBodyImpulseEvents))
                rb->signals->impulse.Fire(e);
        }
        std::sort(impulsePairs.begin(), impulsePairs.end());
    }
    impulsePairs.swap(lastImpulsePairs);
    if (postStep.SubscriberCount() != 0)
        postStep.Fire(owner, StepInfo{dt, dt > 0.0f ? 1.0f / dt : 0.0f});
}

// --- World and writer ------------------------------------------------------------------------

Signal<World*, const StepInfo&>& World::PreStep()
{
    return m_native->preStep;
}

Signal<World*>& World::PostCollide()
{
    return m_native->postCollide;
}

Signal<World*>& World::PostSolve()
{
    return m_native->postSolve;
}

Signal<World*, const StepInfo&>& World::PostStep()
{
    return m_native->postStep;
}

bool World::DispatchContactEvent(ManifoldEvent& event)
{
    BodyRecord* ra = m_native->Find(event.bodies[0]);
    BodyRecord* rb = m_native->Find(event.bodies[1]);
    if (ra == nullptr || rb == nullptr || event.pointCount < 0 || event.pointCount > kMaxManifoldPoints)
        return false;
    event.type = ManifoldEvent::Type::Dispatched;
    FireManifold(ra, rb, event);
    return true;
}

namespace {

template <typename Callback, typename SignalOf>
bool SubscribeTo(WorldNative& w, BodyId body, void* object, Callback callback, SignalOf signalOf)
{
    BodyRecord* r = w.Find(body);
    if (r == nullptr || callback == nullptr)
        return false;
    signalOf(*w.SignalsFor(*r)).Subscribe(object, callback);
    return true;
}

template <typename Callback, typename SignalOf>
bool UnsubscribeFrom(WorldNative& w, BodyId body, void* object, Callback callback, SignalOf signalOf)
{
    BodyRecord* r = w.Find(body);
    if (r == nullptr || r->signals == nullptr || !signalOf(*r->signals).Unsubscribe(object, callback))
        return false;
    if (r->signals->Empty())
        w.DropSignals(*r);
    return true;
}

}  // namespace

bool Writer::SubscribeContactEvents(BodyId body, void* object, ContactEventCallback callback)
{
    return SubscribeTo(*m_native, body, object, callback, [](BodySignals& s) -> auto& { return s.contact; });
}

bool Writer::UnsubscribeContactEvents(BodyId body, void* object, ContactEventCallback callback)
{
    return UnsubscribeFrom(*m_native, body, object, callback, [](BodySignals& s) -> auto& { return s.contact; });
}

bool Writer::SubscribeManifoldEvents(BodyId body, void* object, ManifoldEventCallback callback)
{
    return SubscribeTo(*m_native, body, object, callback, [](BodySignals& s) -> auto& { return s.manifold; });
}

bool Writer::UnsubscribeManifoldEvents(BodyId body, void* object, ManifoldEventCallback callback)
{
    return UnsubscribeFrom(*m_native, body, object, callback, [](BodySignals& s) -> auto& { return s.manifold; });
}

bool Writer::SubscribeImpulseEvents(BodyId body, void* object, ContactImpulseEventCallback callback)
{
    return SubscribeTo(*m_native, body, object, callback, [](BodySignals& s) -> auto& { return s.impulse; });
}

bool Writer::UnsubscribeImpulseEvents(BodyId body, void* object, ContactImpulseEventCallback callback)
{
    return UnsubscribeFrom(*m_native, body, object, callback, [](BodySignals& s) -> auto& { return s.impulse; });
}

}  // namespace kit

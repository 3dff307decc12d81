#include "host/kit/kit_character.h"

#include "host/kit/kit_query.h"
#include "host/kit/kit_world_native.h"

#include <cmath>
#include <new>

namespace kit {

namespace {

// Surfaces below a character: normals must point up at least this much to count.
constexpr float kUpwardNormal = 0.01f;
// Contact points further apart than this do not hold the character.
constexpr float kContactReach = 0.05f;
// The support sweep starts this far above the body and reaches this far below it.
constexpr float kSweepLift = 0.05f;
constexpr float kSweepReach = 0.1f;

// The closest hit of a cast that is not the character itself.
class OtherBodyHit final : public HitCollector {
public:
    explicit OtherBodyHit(BodyId self) : m_self(self) {}
    void AddHit(const QueryHit& hit) override
    {
        if (hit.body == m_self || !(hit.fraction < m_earlyOut))
            return;
        best = hit;
        m_earlyOut = hit.fraction;
        m_count = 1;
    }
    QueryHit best;

private:
    BodyId m_self;
};

}  // namespace

CharacterBody* CharacterBody::Create(Shape* shape, World& world, const double position[3], Quat rotation, float mass,
                                     uint64_t userData)
{
    if (shape == nullptr || position == nullptr)
        return nullptr;
    BodyDesc d;
    d.shape = shape;
    d.filterWord = kFilterInfo;
    d.userData = userData;
    d.position[0] = position[0];
    d.position[1] = position[1];
    d.position[2] = position[2];
    d.rotation = rotation;
    d.motion = MotionType::Dynamic;
    d.mass = mass;
    d.inertiaLanes = Vec4(0, 0, 0, 0);
    const BodyId body = world.GetWriter().CreateBody(d, true);
    if (body == kInvalidBodyId)
        return nullptr;
    auto* character = new (std::nothrow) CharacterBody(world, body);
    if (character == nullptr)
        world.GetWriter().DestroyBody(body);
    return character;
}

CharacterBody::~CharacterBody()
{
    m_world.GetWriter().DestroyBody(m_body);
}

bool CharacterBody::SetMaxSlopeCos(float cosine)
{
    if (!std::isfinite(cosine) || cosine < -1.0f || cosine > 1.0f)
        return false;
    m_maxSlopeCos = cosine;
    return true;
}

bool CharacterBody::SetLinearVelocity(Vec4 velocity, bool rising)
{
    Writer& writer = m_world.GetWriter();
    Vec4 linear, angular;
    if (!writer.Velocity(m_body, &linear, &angular) || !writer.SetVelocity(m_body, velocity, angular))
        return false;
    writer.SetActive(m_body, true);
    m_rising = rising;
    return true;
}

SupportState CharacterBody::CheckSupport(const StepInfo& step, Vec4* surfaceNormal) const
{
    WorldNative& w = m_world.Native();
    const BodyRecord* self = w.Find(m_body);
    if (surfaceNormal != nullptr)
        *surfaceNormal = Vec4();
    if (self == nullptr)
        return SupportState::Unsupported;
    bool found = false;
    Vec4 best;
    auto consider = [&](Vec4 n) {
        if (n.y > kUpwardNormal && (!found || n.y > best.y)) {
            best = n;
            found = true;
        }
    };
    // The step's contact points: normals turned to point at the character.
    const btCollisionObject* body = self->body.get();
    const int count = w.dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold& m = *w.dispatcher.getManifoldByIndexInternal(i);
        const bool first = m.getBody0() == body;
        if (!first && m.getBody1() != body)
            continue;
        for (int p = 0; p < m.getNumContacts(); ++p) {
            const btManifoldPoint& point = m.getContactPoint(p);
            if (point.getDistance() > kContactReach)
                continue;
            const Vec4 n = FromNative(point.m_normalWorldOnB);
            consider(first ? n : -n);
        }
    }
    // A short sweep down finds ground the contacts have not (yet) reported.
    BodyTransform t;
    const Reader& reader = m_world.GetReader();
    if (reader.Transform(m_body, &t)) {
        const float fall = std::isfinite(step.deltaTime) && step.deltaTime > 0.0f ? step.deltaTime : 0.0f;
        Vec4 linear, angular;
        reader.Velocity(m_body, &linear, &angular);
        const float reach = kSweepLift + kSweepReach + (linear.y < 0.0f ? -linear.y * fall : 0.0f);
        ShapeCastQuery q;
        q.shape = self->shape.Get();
        q.start = QsTransform::Make(Vec4(static_cast<float>(t.position[0]),
                                         static_cast<float>(t.position[1]) + kSweepLift,
                                         static_cast<float>(t.position[2])),
                                    t.rotation);
        q.displacement = Vec4(0, -reach, 0);
        OtherBodyHit hit(m_body);
        if (q.shape->IsConvex() && reader.CastShape(q, hit) && hit.Count() > 0)
            consider(hit.best.normal);
    }
    if (!found)
        return SupportState::Unsupported;
    if (surfaceNormal != nullptr)
        *surfaceNormal = best;
    return best.y >= m_maxSlopeCos ? SupportState::Supported : SupportState::Sliding;
}

}  // namespace kit

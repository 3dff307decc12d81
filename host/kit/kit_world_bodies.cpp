#include "host/kit/kit_world.h"

#include "host/kit/kit_world_native.h"

#include <cmath>

namespace kit {

namespace {

bool FinitePosition(const double p[3])
{
    return p != nullptr && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

bool UsableRotation(Quat q)
{
    return q.IsFinite() && q.Dot(q) > 1e-12f;
}

btTransform MakeTransform(const double p[3], Quat q)
{
    return btTransform(ToNative(q.Normalized()),
                       btVector3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
}

uint8_t DefaultLayer(const BodyRecord& r)
{
    if ((r.flags & kBodyDontCollide) != 0)
        return kLayerDontCollide;
    switch (r.motion) {
    case MotionType::Dynamic:
        return kLayerDynamic;
    case MotionType::Keyframed:
        return kLayerKeyframed;
    case MotionType::Static:
        break;
    }
    return kLayerStatic;
}

const Layer kNoLayer{};

// The program may set and clear only the flags outside the motion and activity state; a change
// of DONT_COLLIDE re-files the body's pairs at once and wakes the body (a sleeping body would
// otherwise hang where its lost contacts held it).
bool ChangeFlags(WorldNative& w, BodyId body, uint32_t enable, uint32_t disable)
{
    BodyRecord* r = w.Find(body);
    if (r == nullptr)
        return false;
    const uint32_t before = r->flags;
    r->flags = (r->flags | (enable & ~kBodyStateFlags)) & ~(disable & ~kBodyStateFlags);
    if (((before ^ r->flags) & kBodyDontCollide) != 0) {
        w.Reinsert(*r);
        if (r->added && r->motion == MotionType::Dynamic)
            r->body->activate(true);
    }
    return true;
}

// The body an impulse may go to: a dynamic one, with a finite impulse.
BodyRecord* ImpulseTarget(WorldNative& w, BodyId body, Vec4 impulse)
{
    BodyRecord* r = w.Find(body);
    return r != nullptr && impulse.IsFinite3() && r->motion == MotionType::Dynamic ? r : nullptr;
}

}  // namespace

// --- Reader ------------------------------------------------------------------------------------

bool Reader::IsValid(BodyId body) const
{
    return m_native->Find(body) != nullptr;
}

bool Reader::IsSimulated(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr && r->added && r->motion != MotionType::Static;
}

bool Reader::IsAdded(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr && r->added;
}

uint32_t Reader::Flags(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    if (r == nullptr)
        return 0;
    uint32_t flags = r->flags;
    if (r->added && r->motion != MotionType::Static && r->body->isActive())
        flags |= kBodyIsActive;
    return flags;
}

MotionType Reader::Motion(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr ? r->motion : MotionType::Static;
}

uint64_t Reader::UserData(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr ? r->userData : 0;
}

uint32_t Reader::FilterWord(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr ? r->filterWord : 0;
}

uint8_t Reader::LayerOf(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr ? r->layer : 0;
}

uint16_t Reader::MaterialOf(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr ? r->material : 0;
}

const Shape* Reader::ShapeOf(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr ? r->shape.Get() : nullptr;
}

bool Reader::Transform(BodyId body, BodyTransform* out) const
{
    const BodyRecord* r = m_native->Find(body);
    if (r == nullptr || out == nullptr)
        return false;
    const btTransform t = m_native->BodyTransformOf(*r);
    out->position[0] = t.getOrigin().x();
    out->position[1] = t.getOrigin().y();
    out->position[2] = t.getOrigin().z();
    out->rotation = FromNative(t.getRotation());
    return true;
}

bool Reader::Velocity(BodyId body, Vec4* linear, Vec4* angular) const
{
    const BodyRecord* r = m_native->Find(body);
    if (r == nullptr)
        return false;
    const bool keyframed = r->motion == MotionType::Keyframed;
    if (linear != nullptr)
        *linear = keyframed ? r->keyframedLinear : FromNative(r->body->getLinearVelocity());
    if (angular != nullptr)
        *angular = keyframed ? r->keyframedAngular : FromNative(r->body->getAngularVelocity());
    return true;
}

float Reader::Mass(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr && r->motion == MotionType::Dynamic ? r->mass : 0.0f;
}

BodyId Reader::AttachParent(BodyId body) const
{
    const BodyRecord* r = m_native->Find(body);
    return r != nullptr ? r->parent : kInvalidBodyId;
}

int32_t Reader::BodyCount() const { return m_native->bodyCount; }
int32_t Reader::BodyCapacity() const { return m_native->capacity; }
int32_t Reader::MotionCount() const { return m_native->nonStaticCount + 1; }
int32_t Reader::MotionCapacity() const { return m_native->desc.motionCapacity; }
int32_t Reader::ConstraintCount() const { return m_native->constraintCount; }
int32_t Reader::ConstraintCapacity() const { return m_native->desc.constraintCapacity; }
uint32_t Reader::ContextSize() const { return m_native->desc.contextSize; }

const Layer& Reader::GetLayer(int index) const
{
    return index >= 0 && index < kLayerCount ? m_native->layers[index] : kNoLayer;
}

const Material* Reader::GetMaterial(uint16_t id) const
{
    return id < m_native->materials.size() ? &m_native->materials[id] : nullptr;
}

const MotionProperties* Reader::GetMotionProperties(uint16_t id) const
{
    return id < m_native->motionProperties.size() ? &m_native->motionProperties[id] : nullptr;
}

// --- Writer ------------------------------------------------------------------------------------

BodyId Writer::CreateBody(const BodyDesc& desc, bool addToWorld)
{
    WorldNative& w = *m_native;
    if (desc.shape == nullptr || !FinitePosition(desc.position) || !UsableRotation(desc.rotation) ||
        !desc.inertiaLanes.IsFinite3() || desc.material >= w.materials.size() ||
        desc.motionProperties >= w.motionProperties.size())
        return kInvalidBodyId;
    if (desc.motion == MotionType::Dynamic && !(std::isfinite(desc.mass) && desc.mass > 0.0f))
        return kInvalidBodyId;
    if (desc.motion != MotionType::Static && desc.motion != MotionType::Keyframed && desc.motion != MotionType::Dynamic)
        return kInvalidBodyId;
    if (w.freeSlots.empty())
        return kInvalidBodyId;
    if (desc.motion != MotionType::Static && w.nonStaticCount + 2 > w.desc.motionCapacity)
        return kInvalidBodyId;

    const int32_t slot = w.freeSlots.back();
    BodyRecord& r = w.records[slot];
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, desc.shape->Native().shape.get());
    r.body = std::make_unique<btRigidBody>(info);
    w.freeSlots.pop_back();
    r.used = true;
    r.added = false;
    r.shape = ShapeRef::Share(desc.shape);
    r.motion = desc.motion;
    r.mass = desc.mass;
    r.inertiaLanes = desc.inertiaLanes;
    r.flags = desc.flags & ~kBodyStateFlags;
    r.filterWord = desc.filterWord;
    r.userData = desc.userData;
    r.material = desc.material;
    r.motionProperties = desc.motionProperties;
    r.keyframedLinear = Vec4();
    r.keyframedAngular = Vec4();
    r.parent = kInvalidBodyId;
    r.body->setUserPointer(&w);
    r.body->setUserIndex(slot);
    w.ApplyMotion(r);
    w.PlaceBody(r, MakeTransform(desc.position, desc.rotation));
    ++w.bodyCount;
    if (r.motion != MotionType::Static)
        ++w.nonStaticCount;
    const BodyId id = w.IdOf(slot);
    if (addToWorld)
        AddBody(id);
    return id;
}

bool Writer::DestroyBody(BodyId body)
{
    WorldNative& w = *m_native;
    BodyRecord* r = w.Find(body);
    if (r == nullptr)
        return false;
    if (r->added)
        RemoveBody(body);
    w.DropSignals(*r);
    // Children let go of the body; the body lets go of its parent.
    for (size_t i = 0; i < w.attached.size();) {
        BodyRecord& c = w.records[w.attached[i]];
        if (c.parent == body || &c == r) {
            c.parent = kInvalidBodyId;
            w.attached[i] = w.attached.back();
            w.attached.pop_back();
        } else {
            ++i;
        }
    }
    const int32_t slot = static_cast<int32_t>(body & 0xFFFFFFFF);
    for (auto it = w.joinedPairs.begin(); it != w.joinedPairs.end();) {
        const auto lo = static_cast<int32_t>(*it & 0xFFFFFFFF);
        const auto hi = static_cast<int32_t>(*it >> 32);
        it = (lo == slot || hi == slot) ? w.joinedPairs.erase(it) : std::next(it);
    }
    if (r->motion != MotionType::Static)
        --w.nonStaticCount;
    --w.bodyCount;
    r->body.reset();
    r->shape = ShapeRef();
    r->used = false;
    ++r->generation;
    if (r->generation > 0x7FFFFFFF)
        r->generation = 0;
    w.freeSlots.push_back(slot);
    return true;
}

bool Writer::AddBody(BodyId body)
{
    WorldNative& w = *m_native;
    BodyRecord* r = w.Find(body);
    if (r == nullptr || r->added)
        return false;
    // Layer on add: by motion and DONT_COLLIDE, then the program's say.
    uint8_t layer = DefaultLayer(*r);
    if (w.desc.layerCallback != nullptr) {
        const uint32_t chosen = w.desc.layerCallback(w.desc.layerContext, body, r->filterWord, layer) & 0xFFu;
        if (chosen < kLayerCount)
            layer = static_cast<uint8_t>(chosen);
    }
    r->layer = layer;
    r->added = true;
    w.AddToNative(*r);
    if (r->motion != MotionType::Static)
        r->body->activate(true);
    return true;
}

bool Writer::RemoveBody(BodyId body)
{
    BodyRecord* r = m_native->Find(body);
    if (r == nullptr || !r->added)
        return false;
    m_native->RemoveFromNative(*r);
    r->added = false;
    return true;
}

bool Writer::SetTransform(BodyId body, const double position[3], Quat rotation, bool reset)
{
    WorldNative& w = *m_native;
    BodyRecord* r = w.Find(body);
    if (r == nullptr || !FinitePosition(position) || !UsableRotation(rotation))
        return false;
    w.PlaceBody(*r, MakeTransform(position, rotation));
    if (r->parent != kInvalidBodyId) {
        // A moved child keeps following its parent from where it now is.
        if (const BodyRecord* p = w.Find(r->parent))
            r->fromParent = w.BodyTransformOf(*p).inverse() * w.BodyTransformOf(*r);
    }
    for (int32_t slot : w.attached) {
        if (w.records[slot].parent == body)
            w.FollowParent(w.records[slot]);
    }
    if (r->added && r->motion != MotionType::Static)
        r->body->activate(true);
    if (reset && w.listener != nullptr)
        w.listener->OnBodyReset(body);
    return true;
}

bool Writer::SetPosition(BodyId body, const double position[3])
{
    const BodyRecord* r = m_native->Find(body);
    if (r == nullptr)
        return false;
    return SetTransform(body, position, FromNative(m_native->BodyTransformOf(*r).getRotation()));
}

bool Writer::SetVelocity(BodyId body, Vec4 linear, Vec4 angular)
{
    BodyRecord* r = m_native->Find(body);
    if (r == nullptr || !linear.IsFinite3() || !angular.IsFinite3() || r->motion == MotionType::Static)
        return false;
    if (r->motion == MotionType::Keyframed) {
        r->keyframedLinear = Vec4(linear.x, linear.y, linear.z);
        r->keyframedAngular = Vec4(angular.x, angular.y, angular.z);
        return true;
    }
    r->body->setLinearVelocity(ToNative(linear));
    r->body->setAngularVelocity(ToNative(angular));
    if (r->added)
        r->body->activate(true);
    return true;
}

bool Writer::SetMotion(BodyId body, MotionType motion, float mass)
{
    WorldNative& w = *m_native;
    BodyRecord* r = w.Find(body);
    if (r == nullptr || (motion != MotionType::Static && motion != MotionType::Keyframed && motion != MotionType::Dynamic))
        return false;
    if (mass >= 0.0f && !(std::isfinite(mass) && mass > 0.0f))
        return false;
    if (!std::isfinite(mass))
        return false;
    if (r->motion == MotionType::Static && motion != MotionType::Static && w.nonStaticCount + 2 > w.desc.motionCapacity)
        return false;
    const bool wasAdded = r->added;
    // The native world files bodies by motion on add, so a change goes out and back in.
    if (wasAdded)
        RemoveBody(body);
    if (r->motion == MotionType::Static && motion != MotionType::Static)
        ++w.nonStaticCount;
    else if (r->motion != MotionType::Static && motion == MotionType::Static)
        --w.nonStaticCount;
    r->motion = motion;
    if (mass > 0.0f)
        r->mass = mass;
    r->keyframedLinear = Vec4();
    r->keyframedAngular = Vec4();
    w.ApplyMotion(*r);
    if (wasAdded)
        AddBody(body);
    return true;
}

bool Writer::SetShape(BodyId body, Shape* shape)
{
    WorldNative& w = *m_native;
    BodyRecord* r = w.Find(body);
    if (r == nullptr || shape == nullptr)
        return false;
    const btTransform t = w.BodyTransformOf(*r);
    const bool wasAdded = r->added;
    // Out of the native world while the shape changes: placing the body must not touch the
    // broad-phase entry that the removal dropped.
    if (wasAdded) {
        w.RemoveFromNative(*r);
        r->added = false;
    }
    r->shape = ShapeRef::Share(shape);
    r->body->setCollisionShape(shape->Native().shape.get());
    w.ApplyMotion(*r);
    w.PlaceBody(*r, t);
    if (wasAdded) {
        w.AddToNative(*r);
        r->added = true;
    }
    return true;
}

bool Writer::SetFilterWord(BodyId body, uint32_t word)
{
    BodyRecord* r = m_native->Find(body);
    if (r == nullptr)
        return false;
    r->filterWord = word;
    m_native->Reinsert(*r);
    return true;
}

bool Writer::SetUserData(BodyId body, uint64_t value)
{
    BodyRecord* r = m_native->Find(body);
    if (r == nullptr)
        return false;
    r->userData = value;
    return true;
}

bool Writer::SetMaterial(BodyId body, uint16_t material)
{
    BodyRecord* r = m_native->Find(body);
    if (r == nullptr || material >= m_native->materials.size())
        return false;
    r->material = material;
    // Contact points take their material when they are made: drop the old ones.
    ResetBody(body);
    return true;
}

bool Writer::SetMotionProperties(BodyId body, uint16_t properties)
{
    BodyRecord* r = m_native->Find(body);
    if (r == nullptr || properties >= m_native->motionProperties.size())
        return false;
    r->motionProperties = properties;
    m_native->ApplyMotion(*r);
    return true;
}

bool Writer::EnableFlags(BodyId body, uint32_t flags)
{
    return ChangeFlags(*m_native, body, flags, 0);
}

bool Writer::DisableFlags(BodyId body, uint32_t flags)
{
    return ChangeFlags(*m_native, body, 0, flags);
}

bool Writer::ApplyLinearImpulse(BodyId body, Vec4 impulse)
{
    BodyRecord* r = ImpulseTarget(*m_native, body, impulse);
    if (r == nullptr)
        return false;
    r->body->applyCentralImpulse(ToNative(impulse));
    r->body->activate(true);
    return true;
}

bool Writer::ApplyAngularImpulse(BodyId body, Vec4 impulse)
{
    BodyRecord* r = ImpulseTarget(*m_native, body, impulse);
    if (r == nullptr)
        return false;
    r->body->applyTorqueImpulse(ToNative(impulse));
    r->body->activate(true);
    return true;
}

bool Writer::ApplyImpulseAt(BodyId body, Vec4 impulse, Vec4 worldPoint)
{
    BodyRecord* r = ImpulseTarget(*m_native, body, impulse);
    if (r == nullptr || !worldPoint.IsFinite3())
        return false;
    const btVector3 relative = ToNative(worldPoint) - r->body->getCenterOfMassPosition();
    r->body->applyImpulse(ToNative(impulse), relative);
    r->body->activate(true);
    return true;
}

bool Writer::SetActive(BodyId body, bool active)
{
    BodyRecord* r = m_native->Find(body);
    if (r == nullptr || r->motion == MotionType::Static)
        return false;
    if (r->motion == MotionType::Keyframed)
        return true;  // keyframed bodies never sleep
    if (active)
        r->body->activate(true);
    else
        r->body->forceActivationState(ISLAND_SLEEPING);
    return true;
}

bool Writer::ResetBody(BodyId body)
{
    WorldNative& w = *m_native;
    BodyRecord* r = w.Find(body);
    if (r == nullptr)
        return false;
    r->body->clearForces();
    if (r->added) {
        btBroadphaseProxy* proxy = r->body->getBroadphaseHandle();
        if (proxy != nullptr)
            w.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &w.dispatcher);
        if (r->motion != MotionType::Static)
            r->body->activate(true);
    }
    return true;
}

bool Writer::Attach(BodyId child, BodyId parent)
{
    WorldNative& w = *m_native;
    BodyRecord* c = w.Find(child);
    BodyRecord* p = w.Find(parent);
    if (c == nullptr || p == nullptr || child == parent || p->parent == child)
        return false;
    if (c->parent == kInvalidBodyId)
        w.attached.push_back(static_cast<int32_t>(child & 0xFFFFFFFF));
    c->parent = parent;
    c->fromParent = w.BodyTransformOf(*p).inverse() * w.BodyTransformOf(*c);
    return true;
}

bool Writer::Detach(BodyId child)
{
    WorldNative& w = *m_native;
    BodyRecord* c = w.Find(child);
    if (c == nullptr || c->parent == kInvalidBodyId)
        return false;
    c->parent = kInvalidBodyId;
    const auto slot = static_cast<int32_t>(child & 0xFFFFFFFF);
    for (size_t i = 0; i < w.attached.size(); ++i) {
        if (w.attached[i] == slot) {
            w.attached[i] = w.attached.back();
            w.attached.pop_back();
            break;
        }
    }
    return true;
}

bool Writer::SetPairJoined(BodyId a, BodyId b, bool joined)
{
    WorldNative& w = *m_native;
    BodyRecord* ra = w.Find(a);
    BodyRecord* rb = w.Find(b);
    if (ra == nullptr || rb == nullptr || a == b)
        return false;
    const uint64_t key = JoinedPairKey(static_cast<int32_t>(a & 0xFFFFFFFF), static_cast<int32_t>(b & 0xFFFFFFFF));
    if (joined)
        w.joinedPairs.insert(key);
    else
        w.joinedPairs.erase(key);
    w.Reinsert(*ra);
    return true;
}

void Writer::SetLayer(int index, const Layer& layer)
{
    if (index >= 0 && index < kLayerCount)
        m_native->layers[index] = layer;
}

uint16_t Writer::AddMaterial(const Material& material)
{
    if (m_native->materials.size() >= 0xFFFF)
        return 0xFFFF;
    m_native->materials.push_back(material);
    return static_cast<uint16_t>(m_native->materials.size() - 1);
}

uint16_t Writer::AddMotionProperties(const MotionProperties& properties)
{
    if (m_native->motionProperties.size() >= 0xFFFF || !std::isfinite(properties.linearDamping) ||
        !std::isfinite(properties.angularDamping) || !std::isfinite(properties.gravityFactor))
        return 0xFFFF;
    m_native->motionProperties.push_back(properties);
    return static_cast<uint16_t>(m_native->motionProperties.size() - 1);
}

void Writer::SetBodyChangeListener(BodyChangeListener* listener)
{
    m_native->listener = listener;
}

}  // namespace kit

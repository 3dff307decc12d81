// Body creation, destruction, world membership, shape, motion, transforms, impulses, overlap
// queries and contact reports of the body interface.
#include "physics/PhysicsBodyInterface.h"

#include "host/kit/kit_world.h"
#include "physics/BodyMotionKind.h"
#include "physics/CharacterController.h"
#include "physics/PenetrationQuery.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldPair.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeBuilder.h"
#include "physics/ShapeDescs.h"
#include "platform/memory/AllocationCalls.h"

#include <cmath>

namespace {

constexpr float kOrthonormalTolerance = 0.001f;

kit::Vec4 KitVector(const Vector3& v)
{
    return kit::Vec4(v.x, v.y, v.z, 0.0f);
}

Vector3 BodyVector(kit::Vec4 v)
{
    return Vector3{v.x, v.y, v.z};
}

void SetDoublePosition(const float in[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = in[i];
}

// Moves a body that may be attached: detached for the move, attached again to the same parent.
bool MoveAttachedBody(kit::Writer& writer, int64_t body, const double position[3], kit::Quat rotation, bool reset)
{
    const kit::BodyId parent = writer.AttachParent(body);
    if (parent != kit::kInvalidBodyId)
        writer.Detach(body);
    const bool moved = writer.SetTransform(body, position, rotation, reset);
    if (parent != kit::kInvalidBodyId)
        writer.Attach(body, parent);
    return moved;
}

}  // namespace

template <class Change>
bool PhysicsBodyInterface::ChangeBody(BodyKey key, Change&& change)
{
    int64_t body;
    int32_t world;
    if (!Find(key, &body, &world))
        return false;
    PhysicsWorldWriteAccess access(world);
    kit::Writer* writer = access.GetWriter();
    if (writer == nullptr || !IsChangeableBody(*writer, body))
        return false;
    return change(*writer, body);
}

bool PhysicsBodyInterface::ReadTransform(BodyKey key, kit::BodyTransform* out) const
{
    int64_t body;
    int32_t world;
    if (!Find(key, &body, &world))
        return false;
    PhysicsWorldReadAccess access(world);
    const kit::Reader* reader = access.GetReader();
    return reader != nullptr && reader->Transform(body, out);
}


PhysicsBodyInterface::PhysicsBodyInterface(PhysicsWorldSystem* system, ShapeBuilder* builder)
    : m_system(system), m_builder(builder), m_registry(system, BodyOwnerDescriptor{this, 1})
{
}

PhysicsBodyInterface::~PhysicsBodyInterface()
{
    DestroyController();
    DestroyWorldBodies(0);
    DestroyWorldBodies(1);
    FreeMemory(m_attached, static_cast<uint64_t>(m_attachedCapacity) * sizeof(int64_t),
               GetPhysicsHeap(PhysicsHeap::World));
    m_attached = nullptr;
    m_attachedCount = m_attachedCapacity = 0;
}

void PhysicsBodyInterface::DestroyController()
{
    if (m_controller == nullptr)
        return;
    m_controller->Detach();
    DestroyCharacterController(m_controller);
    m_controller = nullptr;
}

void PhysicsBodyInterface::DestroyWorldBodies(int32_t world)
{
    PhysicsWorldWriteAccess access(world);
    kit::Writer* writer = access.GetWriter();
    BodyKeyMap& map = m_registry.Map(world);
    for (int32_t i = map.Count() - 1; i >= 0; --i) {
        const BodyEntry entry = map.At(i);
        if (writer != nullptr && writer->IsValid(entry.body)) {
            if ((writer->Flags(entry.body) & (kit::kBodyIsStatic | kit::kBodyIsDynamic)) != 0)
                writer->SetUserData(entry.body, 0);
            m_registry.ReleaseResourceInstance(entry.body, world, *writer);
            writer->DestroyBody(entry.body);
        }
        if (m_system != nullptr)
            m_system->RemoveBodyOwner(world, static_cast<uint32_t>(entry.body));
        map.Remove(entry.key);
    }
}

BodyEntry* PhysicsBodyInterface::EntryOf(BodyKey key)
{
    for (int32_t world = 0; world < 2; ++world) {
        const int32_t index = m_registry.Map(world).IndexOf(key);
        if (index >= 0)
            return &m_registry.Map(world).At(index);
    }
    return nullptr;
}

bool PhysicsBodyInterface::HasBody(BodyKey key)
{
    int64_t body;
    int32_t world;
    return Find(key, &body, &world);
}

void PhysicsBodyInterface::SubscribeContacts(kit::Writer& writer, int64_t body)
{
    if (m_contacts.body != -1 && m_contacts.body != body) {
        writer.UnsubscribeContactEvents(m_contacts.body, &m_contacts, &BodyContactReport::OnContactSignal);
        writer.UnsubscribeManifoldEvents(m_contacts.body, &m_contacts, &BodyContactReport::OnManifold);
    }
    writer.EnableFlags(body, kit::kBodyContactSignals);
    // Once per body, however often the callback is set again.
    writer.UnsubscribeContactEvents(body, &m_contacts, &BodyContactReport::OnContactSignal);
    writer.UnsubscribeManifoldEvents(body, &m_contacts, &BodyContactReport::OnManifold);
    writer.SubscribeContactEvents(body, &m_contacts, &BodyContactReport::OnContactSignal);
    writer.SubscribeManifoldEvents(body, &m_contacts, &BodyContactReport::OnManifold);
    m_contacts.body = body;
}

bool PhysicsBodyInterface::AddBody(BodyKey key, CollisionFilter filter, const BodyShapeDesc& desc)
{
    if (!(desc.mass <= kMaxMass))
        return false;
    const ShapeUserData userData = MakeShapeUserData(desc.surfaceAttribute, filter.ToFilterWord());
    if (desc.kind == BodyShapeDesc::kProxy) {
        if (!(desc.params.proxy.mover.shape.radius >= kMinMoverRadius) || m_controller != nullptr)
            return false;
        CharacterControllerRecord record;
        record.key = key;
        record.worlds = m_system != nullptr ? m_system->GetWorldPair() : nullptr;
        record.builder = m_builder;
        record.userData = userData;
        record.desc = desc;
        record.userValue = desc.params.proxy.disabled;
        record.registry = &m_registry;
        CharacterController* controller = CreateCharacterController(record);
        if (controller == nullptr)
            return false;
        if (!controller->Attach(desc.enabled != 0, kDynamicWorld)) {
            DestroyCharacterController(controller);
            return false;
        }
        m_controller = controller;
        return true;
    }
    if (m_builder == nullptr)
        return false;
    kit::Shape* shape = m_builder->CreateShapeCached(desc, userData);
    if (shape == nullptr)
        return false;
    kit::BodyDesc body;
    body.shape = shape;
    body.filterWord = FilterWordOf(shape->UserData());
    body.userData = key;
    SetDoublePosition(desc.position, body.position);
    body.rotation = EulerToQuaternion({desc.rotation[0], desc.rotation[1], desc.rotation[2]});
    body.motion = MotionTypeOfKind(desc.motionKind);
    if (body.motion == kit::MotionType::Dynamic) {
        body.mass = desc.mass;
        if (m_system != nullptr && m_system->GetWorldPair() != nullptr)
            body.motionProperties = m_system->GetWorldPair()->Entry(kDynamicWorld).motionProperties;
    }
    const uint64_t userValue =
        desc.kind == BodyShapeDesc::kResource ? reinterpret_cast<uint64_t>(desc.params.resource.resource) : 0;
    bool created;
    {
        // Workers cast in this world meanwhile: the kit body is made and added exclusively.
        PhysicsWorldWriteAccess access(kDynamicWorld);
        int64_t id = BodyRegistry::kNoBody;
        created = access.GetWriter() != nullptr &&
                  m_registry.CreateBody(&id, key, kDynamicWorld, body, desc.enabled != 0, userValue);
        if (created && m_contacts.callback != nullptr && m_contacts.key == key)
            SubscribeContacts(*access.GetWriter(), id);
    }
    shape->RemoveReference();
    return created;
}

bool PhysicsBodyInterface::SetBodyShape(BodyKey key, const CollisionFilter& filter, const BodyShapeDesc& desc)
{
    if (m_builder == nullptr)
        return false;
    return ChangeBody(key, [&](kit::Writer& writer, int64_t body) {
        kit::Shape* shape =
            m_builder->CreateShapeCached(desc, MakeShapeUserData(desc.surfaceAttribute, filter.ToFilterWord()));
        if (shape == nullptr)
            return false;
        writer.SetShape(body, shape);
        shape->RemoveReference();
        const bool keyframed = writer.Motion(body) == kit::MotionType::Keyframed;
        writer.SetMotion(body, keyframed ? kit::MotionType::Keyframed : MotionTypeOfKind(desc.motionKind), desc.mass);
        return true;
    });
}

bool PhysicsBodyInterface::AddPartBody(BodyKey key, const CollisionFilter& filter, const PartShapeDesc& desc)
{
    if (m_builder == nullptr)
        return false;
    kit::Shape* shape = m_builder->CreatePartShape(desc, MakeShapeUserData(desc.surfaceAttribute, filter.ToFilterWord()));
    if (shape == nullptr)
        return false;
    kit::BodyDesc body;
    body.shape = shape;
    body.filterWord = FilterWordOf(shape->UserData());
    body.userData = key;
    body.flags = kit::kBodyDontCollide;
    SetDoublePosition(desc.position, body.position);
    body.rotation = EulerToQuaternion({desc.rotation[0], desc.rotation[1], desc.rotation[2]});
    bool created;
    {
        PhysicsWorldWriteAccess access(kPartWorld);
        int64_t id = BodyRegistry::kNoBody;
        created = access.GetWriter() != nullptr &&
                  m_registry.CreateBody(&id, key, kPartWorld, body, (desc.flags & 1) != 0, 0);
    }
    shape->RemoveReference();
    return created;
}

bool PhysicsBodyInterface::CollectPenetrationsOf(BodyKey key, LayerMask mask, PenetrationList* list, int kind)
{
    int64_t body;
    int32_t bodyWorld;
    if (!Find(key, &body, &bodyWorld))
        return false;
    PhysicsWorldReadAccess world0(0);
    PhysicsWorldReadAccess world1(1);
    const PhysicsWorldReadAccess& own = bodyWorld == 0 ? world0 : world1;
    const kit::Reader* reader = own.GetReader();
    if (reader == nullptr || !IsChangeableBody(*reader, body) || !reader->IsEnabled(body))
        return false;
    kit::BodyTransform transform;
    const kit::Shape* shape = reader->ShapeOf(body);
    if (shape == nullptr || !reader->Transform(body, &transform))
        return false;
    const int32_t queryWorld = WorldIndexFromLayerMask(mask);
    PenetrationQuery query;
    query.world = queryWorld == 0 ? world0.GetWorld() : queryWorld == 1 ? world1.GetWorld() : nullptr;
    query.excluded = queryWorld == bodyWorld ? body : kit::kInvalidBodyId;
    query.shape = shape;
    query.transform = kit::QsTransform::Make(
        kit::Vec4(static_cast<float>(transform.position[0]), static_cast<float>(transform.position[1]),
                  static_cast<float>(transform.position[2]), 0.0f),
        transform.rotation);
    const kit::ShapeBounds bounds = shape->Bounds(query.transform);
    query.aabbMin = bounds.min;
    query.aabbMax = bounds.max;
    query.mask = mask;
    if (kind == 2)
        return CollectPenetrationsPerBody(query, list);
    return CollectPenetrations(query, list, kind == 1);
}

bool PhysicsBodyInterface::CollectOverlapOwners(BodyKey key, LayerMask mask, PenetrationList* owners)
{
    return CollectPenetrationsOf(key, mask, owners, 0);
}

bool PhysicsBodyInterface::CollectContacts(BodyKey key, LayerMask mask, PenetrationList* contacts)
{
    return CollectPenetrationsOf(key, mask, contacts, 1);
}

bool PhysicsBodyInterface::CollectContactsBy(const BodyContactQuery& query, PenetrationList* contacts)
{
    return CollectPenetrationsOf(query.key, query.mask, contacts, query.variant == 1 ? 2 : 1);
}

bool PhysicsBodyInterface::SetInWorld(BodyKey key, bool add)
{
    int64_t body;
    int32_t world;
    if (!Find(key, &body, &world))
        return false;
    PhysicsWorldWriteAccess access(world);
    kit::Writer* writer = access.GetWriter();
    BodyEntry* entry = EntryOf(key);
    if (writer == nullptr || (entry->inWorld != 0) == add)
        return false;
    if (add) {
        writer->AddBody(body);
    } else {
        if (writer->Motion(body) != kit::MotionType::Static)
            writer->SetVelocity(body, kit::Vec4(), kit::Vec4());
        writer->RemoveBody(body);
    }
    entry->inWorld = add ? 1 : 0;
    return true;
}

bool PhysicsBodyInterface::RemoveFromWorld(BodyKey key)
{
    return SetInWorld(key, false);
}

bool PhysicsBodyInterface::AddToWorld(BodyKey key)
{
    return SetInWorld(key, true);
}

bool PhysicsBodyInterface::IsInWorld(BodyKey key, uint8_t* out)
{
    const BodyEntry* entry = EntryOf(key);
    *out = entry != nullptr ? entry->inWorld : 0;
    return true;
}

bool PhysicsBodyInterface::RemoveBody(BodyKey key)
{
    const bool controller = IsControllerBody(key);
    if (controller) {
        // The attached bodies stay attached in the kit; only the list is emptied.
        m_attachedCount = 0;
        DestroyController();
    }
    // A controller may destroy its own body when it is detached.
    return m_registry.DestroyBody(key) || controller;
}

bool PhysicsBodyInterface::SetKeyframed(BodyKey key, bool keyframed)
{
    int64_t body;
    int32_t world;
    if (!Find(key, &body, &world))
        return false;
    PhysicsWorldWriteAccess access(world);
    if (kit::Writer* writer = access.GetWriter())
        writer->SetMotion(body, keyframed ? kit::MotionType::Keyframed : kit::MotionType::Dynamic);
    return true;
}

bool PhysicsBodyInterface::IsKeyframed(BodyKey key, bool* out)
{
    int64_t body;
    int32_t world;
    if (!Find(key, &body, &world))
        return false;
    PhysicsWorldReadAccess access(world);
    const kit::Reader* reader = access.GetReader();
    *out = reader != nullptr && reader->Motion(body) == kit::MotionType::Keyframed && reader->IsValid(body);
    return true;
}

bool PhysicsBodyInterface::SetBodyMatrix(BodyKey key, const Matrix44& matrix)
{
    kit::Quat rotation;
    if (!HasBody(key) || !kit::Quat::FromMatrix(ToKitMatrix(matrix), kOrthonormalTolerance, &rotation))
        return false;
    const double position[3] = {matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]};
    return ChangeBody(key, [&](kit::Writer& writer, int64_t body) {
        return MoveAttachedBody(writer, body, position, rotation, false);
    });
}

bool PhysicsBodyInterface::SetBodyTransform(BodyKey key, const Vector3& position, const Vector3& rotation,
                                            uint8_t reset)
{
    const double at[3] = {position.x, position.y, position.z};
    return ChangeBody(key, [&](kit::Writer& writer, int64_t body) {
        MoveAttachedBody(writer, body, at, EulerToQuaternion(rotation), reset == 1);
        return true;
    });
}

bool PhysicsBodyInterface::GetBodyMatrix(BodyKey key, Matrix44* out)
{
    *out = Matrix44::Identity();
    kit::BodyTransform transform;
    if (!ReadTransform(key, &transform))
        return false;
    FromKitMatrix(kit::Mat44::FromRotation(transform.rotation), out);
    for (int i = 0; i < 3; ++i)
        out->m[3][i] = static_cast<float>(transform.position[i]);
    for (auto& row : out->m)
        row[3] = 0.0f;
    return true;
}

bool PhysicsBodyInterface::GetBodyPose(BodyKey key, Vector3* position, Vector3* rotation)
{
    *position = Vector3{};
    *rotation = Vector3{};
    kit::BodyTransform transform;
    if (!ReadTransform(key, &transform))
        return false;
    *position = Vector3{static_cast<float>(transform.position[0]), static_cast<float>(transform.position[1]),
                        static_cast<float>(transform.position[2])};
    Matrix44 basis;
    FromKitMatrix(kit::Mat44::FromRotation(transform.rotation), &basis);
    *rotation = MatrixToEuler(basis, kPhysicsEpsilon);
    return true;
}

bool PhysicsBodyInterface::ApplyImpulseAt(BodyKey key, const Vector3& impulse, const Vector3& point)
{
    return !IsControllerBody(key) && ChangeBody(key, [&](kit::Writer& writer, int64_t body) {
        writer.ApplyImpulseAt(body, KitVector(impulse), KitVector(point));
        return true;
    });
}

bool PhysicsBodyInterface::ApplyLinearImpulse(BodyKey key, const Vector3& impulse)
{
    return !IsControllerBody(key) && ChangeBody(key, [&](kit::Writer& writer, int64_t body) {
        writer.ApplyLinearImpulse(body, KitVector(impulse));
        return true;
    });
}

bool PhysicsBodyInterface::ApplyAngularImpulse(BodyKey key, const Vector3& impulse)
{
    return !IsControllerBody(key) && ChangeBody(key, [&](kit::Writer& writer, int64_t body) {
        writer.ApplyAngularImpulse(body, KitVector(impulse));
        return true;
    });
}

bool PhysicsBodyInterface::SetVelocity(BodyKey key, const Vector3& linear, const Vector3& angular)
{
    int64_t body;
    int32_t world;
    if (!Find(key, &body, &world))
        return false;
    PhysicsWorldWriteAccess access(world);
    if (IsControllerBody(key)) {
        m_controller->wantedVelocity = KitVector(linear);
        m_controller->rising = linear.y > kPhysicsEpsilon ? 1 : 0;
        return true;
    }
    if (kit::Writer* writer = access.GetWriter())
        writer->SetVelocity(body, KitVector(linear), KitVector(angular));
    return true;
}

bool PhysicsBodyInterface::GetVelocity(BodyKey key, Vector3* linear, Vector3* angular)
{
    *linear = Vector3{};
    *angular = Vector3{};
    int64_t body;
    int32_t world;
    if (!Find(key, &body, &world))
        return false;
    PhysicsWorldReadAccess access(world);
    const kit::Reader* reader = access.GetReader();
    if (reader == nullptr)
        return false;
    kit::Vec4 v;
    if (IsControllerBody(key)) {
        if (!m_controller->GetVelocity(*reader, &v))
            return false;
        *linear = BodyVector(v);
        return true;
    }
    kit::Vec4 w;
    if (!reader->Velocity(body, &v, &w))
        return false;
    *linear = BodyVector(v);
    *angular = BodyVector(w);
    return true;
}

bool PhysicsBodyInterface::SetContactCallback(BodyKey key, ContactCallback callback, uint32_t value, uint8_t matchOther)
{
    int64_t body = -1;
    int32_t world = 0;
    const bool known = Find(key, &body, &world);
    PhysicsWorldWriteAccess access(world);
    m_contacts.key = key;
    m_contacts.callback = callback;
    m_contacts.value = value;
    m_contacts.matchOther = matchOther;
    if (known && access.GetWriter() != nullptr)
        SubscribeContacts(*access.GetWriter(), body);
    return true;
}

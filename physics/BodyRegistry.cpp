#include "physics/BodyRegistry.h"

#include "host/kit/kit_world.h"
#include "physics/CollisionResource.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldPair.h"
#include "physics/PhysicsWorldSystem.h"

namespace {

bool IsWorldIndex(int32_t world)
{
    return world == 0 || world == 1;
}

uint32_t OwnerMapId(int64_t body)
{
    return static_cast<uint32_t>(body);
}

}  // namespace

BodyRegistry::BodyRegistry(PhysicsWorldSystem* system, const BodyOwnerDescriptor& descriptor)
    : m_system(system),
      m_maps{BodyKeyMap(GetPhysicsHeap(PhysicsHeap::World)), BodyKeyMap(GetPhysicsHeap(PhysicsHeap::World))},
      m_descriptor(descriptor)
{
}

bool BodyRegistry::CreateBody(int64_t* outBody, BodyKey key, int32_t world, const kit::BodyDesc& desc, bool addToWorld,
                              uint64_t userValue)
{
    *outBody = kNoBody;
    if (!IsWorldIndex(world) || m_system == nullptr || m_system->GetWorldPair() == nullptr)
        return false;
    kit::World* kitWorld = m_system->GetWorldPair()->GetWorld(world);
    if (kitWorld == nullptr)
        return false;
    kit::Writer& writer = kitWorld->GetWriter();
    // Added only once registered, so that no step sees an owner-less body.
    const kit::BodyId body = writer.CreateBody(desc, false);
    if (body == kit::kInvalidBodyId)
        return false;
    if (!Register(key, world, body, writer, addToWorld, userValue)) {
        writer.DestroyBody(body);
        return false;
    }
    *outBody = body;
    return true;
}

bool BodyRegistry::Register(BodyKey key, int32_t world, int64_t body, kit::Writer& writer, bool addToWorld,
                            uint64_t userValue)
{
    if (!IsWorldIndex(world) || m_system == nullptr)
        return false;
    BodyKeyMap& map = m_maps[world];
    if (map.IndexOf(key) >= 0)
        return false;
    if (!map.Insert(BodyEntry{key, body, static_cast<uint8_t>(addToWorld ? 1 : 0)}))
        return false;
    if (!m_system->InsertBodyOwner(world, OwnerMapId(body), BodyOwnerRecord{key, m_descriptor, userValue})) {
        map.Remove(key);
        return false;
    }
    if (addToWorld)
        writer.AddBody(body);
    return true;
}

bool BodyRegistry::Find(BodyKey key, int64_t* outBody, int32_t* outWorld) const
{
    for (int32_t world = 0; world < 2; ++world) {
        const int32_t index = m_maps[world].IndexOf(key);
        if (index >= 0) {
            *outBody = m_maps[world].At(index).body;
            *outWorld = world;
            return true;
        }
    }
    return false;
}

bool BodyRegistry::Forget(BodyKey key)
{
    for (int32_t world = 0; world < 2; ++world) {
        const int32_t index = m_maps[world].IndexOf(key);
        if (index < 0)
            continue;
        const int64_t body = m_maps[world].At(index).body;
        m_maps[world].Remove(key);
        if (m_system != nullptr)
            m_system->RemoveBodyOwner(world, OwnerMapId(body));
        return true;
    }
    return false;
}

bool BodyRegistry::DestroyBody(BodyKey key)
{
    for (int32_t world = 0; world < 2; ++world) {
        PhysicsWorldWriteAccess access(world);
        kit::Writer* writer = access.GetWriter();
        if (writer == nullptr)
            continue;
        const int32_t index = m_maps[world].IndexOf(key);
        if (index < 0)
            continue;
        const int64_t body = m_maps[world].At(index).body;
        if (!writer->IsValid(body))
            continue;
        if ((writer->Flags(body) & (kit::kBodyIsStatic | kit::kBodyIsDynamic)) != 0)
            writer->SetUserData(body, 0);
        ReleaseResourceInstance(body, world, *writer);
        writer->DestroyBody(body);
        m_maps[world].Remove(key);
        if (m_system != nullptr)
            m_system->RemoveBodyOwner(world, OwnerMapId(body));
        return true;
    }
    return false;
}

void BodyRegistry::ReleaseResourceInstance(int64_t body, int32_t world, const kit::Reader& reader)
{
    BodyOwnerRecord record;
    if (m_system == nullptr || !m_system->FindBodyOwner(world, OwnerMapId(body), &record) || record.userValue == 0)
        return;
    const kit::Shape* shape = reader.ShapeOf(body);
    if (shape == nullptr || shape->Type() != kit::ShapeType::Compound)
        return;
    auto* resource = reinterpret_cast<CollisionResource*>(record.userValue);
    if (resource->State() != CollisionResource::kStateLoaded || resource->Provider() == nullptr)
        return;
    resource->Provider()->ReleaseCachedShape(const_cast<kit::Shape*>(shape));
}

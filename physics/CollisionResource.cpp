#include "physics/CollisionResource.h"

#include "data/resource/ResourceResults.h"
#include "host/kit/kit_container.h"
#include "physics/CollisionResourceInstances.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsWorldSystem.h"
#include "platform/memory/AllocationCalls.h"

#include <new>
#include <vector>

TORVALE_DEFINE_RUNTIME_TYPE(CollisionResource, Resource);

CollisionResource::CollisionResource()
{
    if (PhysicsWorldSystem* system = PhysicsWorldSystem::Get())
        system->CountResource(1);
}

CollisionResource::~CollisionResource()
{
    ReleaseContents();
    if (PhysicsWorldSystem* system = PhysicsWorldSystem::Get())
        system->CountResource(-1);
}

void CollisionResource::ReleaseContents()
{
    if (m_instances != nullptr) {
        DeleteWith(m_instances, m_instancesHeap);
        m_instances = nullptr;
    }
    m_provider = nullptr;
    m_state = kStateInvalid;
}

Result CollisionResource::OnDataLoaded()
{
    ReleaseContents();
    const uint8_t* data = GetData();
    const uint64_t size = GetDataSize();
    if (data == nullptr || size == 0) {
        FreeData();
        ReportResult(GetPath(), nullptr, kResultResourceNoMemory, kLevelError);
        return kResultResourceBadArgument;
    }
    // The container reads in place when the bytes are 16-byte aligned and from its own aligned
    // copy otherwise; it is needed only while the children are built.
    kit::Container container;
    const kit::CompoundShapeDef compound =
        container.Load(data, static_cast<size_t>(size)) == kit::ContainerResult::Ok ? container.First<kit::CompoundShapeDef>()
                                                                                    : kit::CompoundShapeDef();
    if (!compound)
        return ReportResult(GetPath(), nullptr, kResultResourceBadArgument, kLevelError);
    std::vector<CollisionResourceInstances::SourceChild> children(static_cast<size_t>(compound.ChildCount()));
    for (int32_t i = 0; i < compound.ChildCount(); ++i) {
        const kit::CompoundChild child = compound.Child(i);
        children[i].shape = kit::ShapeRef::Adopt(kit::MakeShapeFromData(child.shape));
        if (!children[i].shape)
            return ReportResult(GetPath(), nullptr, kResultResourceBadArgument, kLevelError);
        children[i].shape->SetUserData(child.userData);
        children[i].transform = child.transform;
        children[i].userData = child.userData;
    }
    // A provider that cannot be made is a failed load, not a loaded resource without one.
    Allocator* heap = GetPhysicsHeap(PhysicsHeap::World);
    auto* instances = NewWith<CollisionResourceInstances>(heap, 16, std::move(children));
    if (instances != nullptr && !instances->Start(GetPhysicsHeap(PhysicsHeap::Physics))) {
        DeleteWith(instances, heap);
        instances = nullptr;
    }
    if (instances == nullptr)
        return ReportResult(GetPath(), nullptr, kResultResourceBadArgument, kLevelError);
    m_instances = instances;
    m_instancesHeap = heap;
    m_provider = instances;
    m_state = kStateLoaded;
    return kResultOk;
}

void CollisionResource::Unload()
{
    ReleaseContents();
    Resource::Unload();
}

uint64_t CollisionResource::GetMemorySize() { return GetDataSize() + sizeof(*this); }

Resource* CreateCollisionResource(void*, void*) { return new (std::nothrow) CollisionResource(); }

#include "physics/CollisionResourceInstances.h"

#include "physics/ShapeDescs.h"
#include "physics/ShapeTagMap.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

// The instance tag by which the shape tag codec looks a child's filter word up in the map.
constexpr uint16_t kChildFilterTag = 1;
// The surface attribute of the compound itself.
constexpr uint32_t kCompoundSurface = 255;

// All entries in one: memberships and collide-with layers ORed, the last non-zero group.
CollisionFilter CombineFilters(const std::vector<CollisionFilter>& table)
{
    CollisionFilter combined;
    for (const CollisionFilter& filter : table) {
        combined.membership |= filter.membership;
        combined.collideWith |= filter.collideWith;
        if (filter.group != 0)
            combined.group = filter.group;
    }
    return combined;
}

struct DropReference {
    void operator()(const kit::RefCounted* object) const { object->RemoveReference(); }
};

}  // namespace

CollisionResourceInstances::CollisionResourceInstances(std::vector<SourceChild> source) : m_source(std::move(source)) {}

CollisionResourceInstances::~CollisionResourceInstances() { m_cache.Stop(); }

bool CollisionResourceInstances::Start(Allocator* heap) { return m_cache.Start(heap); }

kit::Shape* CollisionResourceInstances::BuildInstance(const InstanceRequest& request)
{
    if (m_source.empty() || m_source.size() > kMaxInstances || request.table.empty())
        return nullptr;
    bool rescale = false;
    for (int i = 0; i < 3; ++i)
        rescale = rescale || std::fabs(request.scale[i] - 1.0f) > kScaleTolerance;

    std::unique_ptr<ShapeTagMap, DropReference> map(new (std::nothrow) ShapeTagMap());
    if (!map)
        return nullptr;
    std::vector<kit::CompoundInstance> instances(m_source.size());
    for (size_t i = 0; i < m_source.size(); ++i) {
        const uint32_t slot = static_cast<uint32_t>(m_source[i].userData);
        if (slot >= kMaxInstances || slot >= request.table.size())
            return nullptr;
        if (!map->Insert(static_cast<uint8_t>(slot), request.table[slot].ToFilterWord()))
            return nullptr;
        kit::CompoundInstance& instance = instances[i];
        instance.shape = m_source[i].shape.Get();
        instance.transform = m_source[i].transform;
        if (rescale)
            instance.transform.scale = kit::Vec4(request.scale[0], request.scale[1], request.scale[2], 0.0f);
        instance.tag = kChildFilterTag;
    }
    kit::Shape* compound = kit::MakeCompound(instances.data(), static_cast<int>(instances.size()));
    if (compound == nullptr)
        return nullptr;
    compound->AttachObject(kShapeTagMapProperty, map.get());
    compound->SetProperty(kCollisionResourceMarkerProperty, 1);
    compound->SetUserData(MakeShapeUserData(kCompoundSurface, CombineFilters(request.table).ToFilterWord()));
    return compound;
}

kit::Shape* CollisionResourceInstances::GetInstance(uint32_t value, const BodyShapeDesc& desc)
{
    InstanceRequest request;
    if (!InstanceRequest::FromDesc(desc, value, &request))
        return nullptr;
    InstanceCacheEntry* entry = m_cache.Acquire(request, *this);
    if (entry == nullptr)
        return nullptr;
    entry->instance->AddReference();
    return entry->instance;
}

void CollisionResourceInstances::ReleaseInstance(const kit::Shape* compound)
{
    uint64_t value = 0;
    if (compound == nullptr || !compound->GetProperty(kInstanceCacheEntryProperty, &value) || value == 0)
        return;
    auto* entry = reinterpret_cast<InstanceCacheEntry*>(static_cast<uintptr_t>(value));
    m_cache.Release(&entry);
}

kit::Shape* CollisionResourceInstances::CreateInstance(uint32_t value, const BodyShapeDesc& desc)
{
    InstanceRequest request;
    if (!InstanceRequest::FromDesc(desc, value, &request))
        return nullptr;
    return BuildInstance(request);
}

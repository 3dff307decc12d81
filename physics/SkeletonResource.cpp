#include "physics/SkeletonResource.h"

#include <new>

#include "data/resource/ResourceResults.h"
#include "host/kit/kit_container.h"

TORVALE_DEFINE_RUNTIME_TYPE(SkeletonResource, Resource);

SkeletonResource::SkeletonResource() = default;

SkeletonResource::~SkeletonResource() = default;

void SkeletonResource::Clear()
{
    m_skeleton.reset();
    m_tag = kTagInvalid;
}

Result SkeletonResource::OnDataLoaded()
{
    Clear();
    kit::Container container;
    const uint8_t* data = GetData();
    const uint64_t size = GetDataSize();
    if (data == nullptr || size == 0 || container.Load(data, static_cast<size_t>(size)) != kit::ContainerResult::Ok) {
        FreeData();
        return ReportResult(GetPath(), nullptr, kResultResourceBadArgument, kLevelError);
    }
    const kit::SkeletonDef skeleton = container.First<kit::SkeletonDef>();
    const kit::RagdollDef ragdoll = container.First<kit::RagdollDef>();
    const kit::MapperDef mapper = container.First<kit::MapperDef>();
    // Ragdoll data comes with its two mappers (ragdoll to skeleton and back).
    const bool mappersMissing = ragdoll && (!mapper || !container.Next(mapper));
    if (!skeleton || mappersMissing) {
        FreeData();
        return ReportResult(GetPath(), nullptr, kResultResourceBadArgument, kLevelError);
    }
    m_skeleton = std::make_unique<kit::Skeleton>(skeleton.Get());
    m_tag = kTagSkeleton;
    return kResultOk;
}

void SkeletonResource::Unload()
{
    Clear();
    Resource::Unload();
}

Resource* CreateSkeletonResource(void*, void*)
{
    return new (std::nothrow) SkeletonResource();
}

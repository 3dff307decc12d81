#include "physics/AnimationResource.h"

#include <new>

#include "data/resource/ResourceResults.h"
#include "host/kit/kit_container.h"

TORVALE_DEFINE_RUNTIME_TYPE(AnimationResource, Resource);

namespace animation_resource {

uint32_t NameHash(const std::string& name)
{
    if (name.empty()) {
        return 0;
    }
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return hash & 0x7FFFFFFFu;
}

}  // namespace animation_resource

AnimationResource::AnimationResource() = default;

AnimationResource::~AnimationResource() = default;

void AnimationResource::Clear()
{
    m_animation.reset();
    m_binding.reset();
    m_skeletonHash = 0;
    m_tag = kTagInvalid;
}

Result AnimationResource::OnDataLoaded()
{
    Clear();
    kit::Container container;
    const uint8_t* data = GetData();
    const uint64_t size = GetDataSize();
    // The "SSCI" chunk and the footer follow the container; its own size bounds what it reads.
    if (data == nullptr || size == 0 || size > 0x7FFFFFFFu ||
        container.Load(data, static_cast<size_t>(size)) != kit::ContainerResult::Ok) {
        FreeData();
        return ReportResult(GetPath(), nullptr, kResultResourceBadArgument, kLevelError);
    }
    const kit::BindingDef binding = container.First<kit::BindingDef>();
    const kit::AnimationDef animation = container.First<kit::AnimationDef>();
    auto loaded = std::make_unique<kit::Animation>();
    if (container.First<kit::SkeletonDef>() || !binding || !animation || !animation.Get(loaded.get())) {
        FreeData();
        return ReportResult(GetPath(), nullptr, kResultResourceBadArgument, kLevelError);
    }
    m_binding = std::make_unique<kit::AnimationBinding>(binding.Get());
    m_animation = std::move(loaded);
    m_skeletonHash = animation_resource::NameHash(m_binding->skeletonName);
    m_tag = kTagAnimation;
    return kResultOk;
}

void AnimationResource::Unload()
{
    Clear();
    Resource::Unload();
}

Resource* CreateAnimationResource(void*, void*)
{
    return new (std::nothrow) AnimationResource();
}

#pragma once
// AnimationResource: a loaded ".anmb" file: the first animation binding of its kit container
// and the animation it binds, kept as the resource's own copies. Model physics objects and
// characters register it under a name and ask its duration. Loaded once on a loader thread,
// then read only.
#include <cstdint>
#include <memory>

#include "data/resource/Resource.h"

namespace kit {
class Animation;
class AnimationBinding;
}

class AnimationResource : public Resource {
public:
    static constexpr uint32_t kTagInvalid = 0x494E564C;  // "INVL"
    static constexpr uint32_t kTagAnimation = 0x414E494D;  // "ANIM"

    AnimationResource();
    ~AnimationResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    // A container with a skeleton, without a binding, or whose animation does not hold
    // together fails with 0x96080001.
    Result OnDataLoaded() override;
    void Unload() override;

    uint32_t GetTag() const { return m_tag; }
    const kit::Animation* GetAnimation() const { return m_animation.get(); }
    const kit::AnimationBinding* GetBinding() const { return m_binding.get(); }
    // 32-bit FNV-1a of the bound skeleton's name with bit 31 clear (0 for no name).
    uint32_t GetSkeletonNameHash() const { return m_skeletonHash; }

private:
    void Clear();

    uint32_t m_tag = kTagInvalid;
    uint32_t m_skeletonHash = 0;
    std::unique_ptr<kit::Animation> m_animation;
    std::unique_ptr<kit::AnimationBinding> m_binding;
};

// The factory of the "anmb" kind.
Resource* CreateAnimationResource(void* bound, void* userData);

#pragma once
// SkeletonResource: a loaded ".skl" file: the first skeleton of its kit container (bone names,
// parents, reference pose), kept as the resource's own copy so the file's bytes may go. The
// model physics objects of model sets bind it. Loaded once on a loader thread, then read only.
#include <cstdint>
#include <memory>

#include "data/resource/Resource.h"

namespace kit {
class Skeleton;
}

class SkeletonResource : public Resource {
public:
    static constexpr uint32_t kTagInvalid = 0x494E564C;  // "INVL"
    static constexpr uint32_t kTagSkeleton = 0x534B4C54;  // "SKLT"

    SkeletonResource();
    ~SkeletonResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    // A container without a skeleton, or with ragdoll data but not the two mappers that go with
    // it, fails with 0x96080001.
    Result OnDataLoaded() override;
    void Unload() override;

    uint32_t GetTag() const { return m_tag; }
    // The skeleton, or null before a load succeeded.
    const kit::Skeleton* GetSkeleton() const { return m_skeleton.get(); }

private:
    void Clear();

    uint32_t m_tag = kTagInvalid;
    std::unique_ptr<kit::Skeleton> m_skeleton;
};

// The factory of the "skl" kind.
Resource* CreateSkeletonResource(void* bound, void* userData);

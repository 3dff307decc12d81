#include "data/resource/CharacterFileSet.h"

#include <cstring>

#include "data/resource/ResourceRequestSet.h"

void CharacterFileSet::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

namespace {

void AddSetPath(ResourceRequestSet* request, const char* path)
{
    if (!CharacterFileSet::IsEmpty(path)) {
        request->AddPath(path);
    }
}

}  // namespace

void CharacterFileSet::AddToRequestList(const CharacterFileSet& set, ResourceRequestSet* request, bool option)
{
    if (set.variantRow == nullptr || request == nullptr) {
        return;
    }
    for (const Path& path : set.modelPath) {
        AddSetPath(request, path);
    }
    AddSetPath(request, set.faceExpressionPath);
    if (!option) {
        for (uint32_t slot = 0; slot < 2; ++slot) {
            AddSetPath(request, set.commonTimelinePackPath[slot]);
            AddSetPath(request, set.weaponTimelinePackPath[slot]);
        }
        AddSetPath(request, set.faceAnimationPackPath);
        AddSetPath(request, set.headAnimationPackPath);
        for (const Path& path : set.animationEntryPath) {
            AddSetPath(request, path);
        }
    }
    for (const Path& path : set.levelOfDetailPath) {
        AddSetPath(request, path);
    }
    for (const Path& path : set.featurePath) {
        AddSetPath(request, path);
    }
    for (const Path& path : set.kdibPath) {
        AddSetPath(request, path);
    }
}

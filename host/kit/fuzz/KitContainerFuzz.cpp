// Fuzz target: the kit container reader. The input is loaded twice, in place (16-byte aligned)
// and from an unaligned address (the copying path); both must agree, and every object of a
// buffer that loads must convert, and every animation that converts must sample, without
// reading outside the buffer.
#include "host/kit/kit_anim.h"
#include "host/kit/kit_container.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Walk(const kit::Container& container)
{
    for (kit::CompoundShapeDef def = container.First<kit::CompoundShapeDef>(); def; def = container.Next(def))
        Check(static_cast<int32_t>(def.Get().children.size()) == def.ChildCount());
    for (kit::SkeletonDef def = container.First<kit::SkeletonDef>(); def; def = container.Next(def)) {
        kit::Skeleton skeleton = def.Get();
        Check(skeleton.IsValid());
        kit::Pose pose(skeleton);
        pose.SyncModelSpace();
    }
    for (kit::BindingDef def = container.First<kit::BindingDef>(); def; def = container.Next(def))
        def.Get();
    for (kit::AnimationDef def = container.First<kit::AnimationDef>(); def; def = container.Next(def)) {
        kit::Animation animation;
        if (!def.Get(&animation))
            continue;
        std::vector<kit::QsTransform> tracks(animation.TrackCount());
        std::vector<float> floats(animation.FloatTrackCount());
        for (float time : {0.0f, 0.37f, animation.Duration(), -1.0f})
            animation.SampleTracks(time, tracks.data(), floats.data());
    }
    for (kit::RagdollDef def = container.First<kit::RagdollDef>(); def; def = container.Next(def))
        Check(static_cast<int32_t>(def.Get().bodies.size()) == def.BodyCount());
    for (kit::MapperDef def = container.First<kit::MapperDef>(); def; def = container.Next(def))
        def.Get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // 16-byte aligned for the in-place path, one byte off for the copying one.
    std::vector<uint8_t> storage(size + 32);
    uint8_t* aligned = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
    std::memcpy(aligned, data, size);
    kit::Container inPlace;
    kit::ContainerResult first = inPlace.Load(aligned, size);
    Check(first != kit::ContainerResult::Ok || inPlace.IsInPlace());

    std::vector<uint8_t> shifted(size + 1);
    std::memcpy(shifted.data() + 1, data, size);
    kit::Container copied;
    kit::ContainerResult second = copied.Load(shifted.data() + 1, size);
    Check(first == second);
    if (first != kit::ContainerResult::Ok) {
        Check(inPlace.ObjectCount() == 0 && !inPlace.IsLoaded());
        return 0;
    }
    Check(inPlace.ObjectCount() == copied.ObjectCount());
    Walk(inPlace);
    return 0;
}

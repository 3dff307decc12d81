#include "tools/content/PhysicsFileWriter.h"

#include "host/kit/kit_anim.h"
#include "host/kit/kit_container.h"

std::vector<uint8_t> WriteSkeletonFile(const std::string& name, const std::vector<SkeletonFileBone>& bones)
{
    std::vector<std::string> names;
    std::vector<int16_t> parents;
    std::vector<kit::QsTransform> pose;
    for (const SkeletonFileBone& bone : bones) {
        names.push_back(bone.name);
        parents.push_back(bone.parent);
        kit::QsTransform t;
        t.translation = {bone.translation[0], bone.translation[1], bone.translation[2], 0.0f};
        pose.push_back(t);
    }
    kit::ContainerWriter writer;
    writer.Add(kit::Skeleton::Make(name, names, parents, pose));
    return writer.Finish();
}

std::vector<uint8_t> WriteAnimationFile(const std::string& skeletonName, float duration, int32_t tracks)
{
    const int32_t frames = 2;
    std::vector<kit::QsTransform> transforms(size_t(frames) * size_t(tracks));
    const kit::Animation animation = kit::Animation::MakeRaw(duration, frames, tracks, 0, transforms);
    kit::AnimationBinding binding;
    binding.skeletonName = skeletonName;
    for (int32_t i = 0; i < tracks; ++i) {
        binding.trackToBone.push_back(static_cast<int16_t>(i));
    }
    kit::ContainerWriter writer;
    writer.Add(binding);
    writer.Add(animation);
    return kit::ContainerWriter::AppendAnimationFooter(writer.Finish(), std::vector<bool>(size_t(tracks), true));
}

std::vector<uint8_t> WriteCollisionFile(const std::vector<CollisionFileChild>& children)
{
    kit::CompoundShape compound;
    for (const CollisionFileChild& child : children) {
        kit::CompoundChild out;
        out.shape.kind = kit::ShapeKind::Box;
        out.shape.halfExtents = {child.halfExtents[0], child.halfExtents[1], child.halfExtents[2], 0.0f};
        out.transform.translation = {child.offset[0], child.offset[1], child.offset[2], 0.0f};
        out.userData = child.filterSlot;
        compound.children.push_back(out);
    }
    kit::ContainerWriter writer;
    writer.Add(compound);
    return writer.Finish();
}

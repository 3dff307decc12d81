// Seeds of the kit container fuzz target: the demo's kit files and a container of every object
// kind, written by the project's own writers.
#include "tools/fuzz/SeedFolder.h"
#include "tools/kitpack/DemoKit.h"

#include "host/kit/kit_container.h"

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    for (const kitpack::DemoFile& file : kitpack::MakeDemoKit())
        seeds.Add(file.name, file.bytes);

    kit::Skeleton humanoid = kitpack::MakeHumanoidSkeleton();
    kitpack::DemoRagdoll ragdoll = kitpack::MakeHumanoidRagdoll(humanoid);
    kit::Animation walk = kitpack::MakeWalk(ragdoll.skeleton, 4);
    kit::ContainerWriter writer;
    writer.Add(kitpack::MakeCrate());
    writer.Add(kitpack::MakeRamp());
    writer.Add(ragdoll.skeleton);
    writer.Add(ragdoll.data);
    writer.Add(ragdoll.toRagdoll);
    writer.Add(walk);
    writer.Add(kit::Animation::Quantise(walk));
    std::vector<kit::QsTransform> reference(ragdoll.skeleton.ReferencePose(),
                                            ragdoll.skeleton.ReferencePose() + ragdoll.skeleton.BoneCount());
    writer.Add(kit::Animation::QuantiseDeltas(walk, reference));
    seeds.Add("every_kind.kit", writer.Finish());
    return seeds.Finish();
}

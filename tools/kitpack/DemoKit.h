#pragma once
// The demo's kit content, built with the kit's own writer: a humanoid skeleton of 60 bones
// with a capsule ragdoll and the two mappers between them, a walk in each animation kind, and
// collision compounds of boxes, hulls and meshes. Used by torvale_kitpack --demo and as test
// and fuzz fixtures.
#include "host/kit/kit_anim.h"
#include "host/kit/kit_container.h"

#include <string>
#include <vector>

namespace kitpack {

struct DemoFile {
    std::string name;  // file name with its kind's extension (skl, anmb, pcb)
    std::vector<uint8_t> bytes;
};

kit::Skeleton MakeHumanoidSkeleton();
// The ragdoll's own skeleton (one bone per body), its bodies and joints, and the mappers from
// the humanoid to the ragdoll and back.
struct DemoRagdoll {
    kit::Skeleton skeleton;
    kit::RagdollData data;
    kit::SkeletonMapper toRagdoll;
    kit::SkeletonMapper fromRagdoll;
};
DemoRagdoll MakeHumanoidRagdoll(const kit::Skeleton& humanoid);
// A walk over every bone of `skeleton`, raw (kind 1).
kit::Animation MakeWalk(const kit::Skeleton& skeleton, int32_t frames);
kit::CompoundShape MakeCrate();
kit::CompoundShape MakeRock();
kit::CompoundShape MakeRamp();

// Every demo file: "humanoid.skl", one "walk_*.anmb" per animation kind, and the pcb files.
std::vector<DemoFile> MakeDemoKit();

}  // namespace kitpack

#include "physics/PhysicsResourceKinds.h"

#include "data/resource/ResourceManager.h"
#include "physics/AnimationResource.h"
#include "physics/SkeletonResource.h"

Result RegisterPhysicsResourceKinds(ResourceManager* resources)
{
    if (resources == nullptr) {
        return kResultOk;
    }
    const Result skeletons = resources->RegisterKind(ResourceFactory::Make(&CreateSkeletonResource), "skl");
    const Result animations = resources->RegisterKind(ResourceFactory::Make(&CreateAnimationResource), "anmb");
    return skeletons < 0 ? skeletons : animations;
}

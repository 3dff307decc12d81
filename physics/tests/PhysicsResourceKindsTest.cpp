#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "physics/AnimationResource.h"
#include "physics/PhysicsResourceKinds.h"
#include "physics/SkeletonResource.h"
#include "tools/content/PhysicsFileWriter.h"

namespace {

class PhysicsResourceKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = ResourceManager::Create(1);
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->Initialize(), 0);
    }
    void TearDown() override
    {
        manager->Shutdown();
        ResourceManager::Destroy();
    }
    // Loads the bytes by path and waits until the load has an answer.
    Resource* Load(const char* path, const std::vector<uint8_t>& bytes)
    {
        Resource* resource = manager->LoadFromMemory(path, bytes.data(), bytes.size());
        for (int i = 0; resource != nullptr && i < 20000 && resource->GetResultState() == Resource::kResultNone; ++i) {
            manager->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return resource;
    }

    ResourceManager* manager = nullptr;
};

TEST_F(PhysicsResourceKindsTest, SkeletonsAndAnimationsLoadByPathOnceRegistered)
{
    ASSERT_EQ(RegisterPhysicsResourceKinds(manager), kResultOk);
    EXPECT_EQ(RegisterPhysicsResourceKinds(manager), kResultResourceKindExists) << "a second registration is refused";
    EXPECT_EQ(RegisterPhysicsResourceKinds(nullptr), kResultOk);

    const std::vector<uint8_t> skeletonBytes = WriteSkeletonFile("door", {{"frame", -1, {0.0f, 0.5f, 0.0f}}});
    const std::vector<uint8_t> animationBytes = WriteAnimationFile("door", 2.0f, 1);
    Resource* skeleton = Load("a/door/door.skl", skeletonBytes);
    Resource* animation = Load("a/door/open.anmb", animationBytes);
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(skeleton->GetResultState(), Resource::kResultLoaded);
    EXPECT_EQ(animation->GetResultState(), Resource::kResultLoaded);
    auto* asSkeleton = dynamic_cast<SkeletonResource*>(skeleton);
    auto* asAnimation = dynamic_cast<AnimationResource*>(animation);
    ASSERT_NE(asSkeleton, nullptr);
    ASSERT_NE(asAnimation, nullptr);
    EXPECT_NE(asSkeleton->GetSkeleton(), nullptr);
    EXPECT_EQ(asAnimation->GetTag(), AnimationResource::kTagAnimation);
    skeleton->Release();
    animation->Release();
}

}  // namespace

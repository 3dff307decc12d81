#pragma once
// Resource kinds for the model tests: files that finish loading at once without any storage
// (their bytes are none), models whose description follows their path, and a running resource
// manager with them registered. Paths containing "missing" fail to load.
#include <cstring>
#include <string>

#include "data/path/PathHash.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "entity/model/ExtendedModelResource.h"
#include "entity/model/ModelSetResource.h"

#include <gtest/gtest.h>

namespace model_test {

// Answers a load step without reading (bytes from memory are read); a "missing" path fails like a file that is not there.
inline int32_t InstantStep(Resource& resource)
{
    if (resource.GetLoadState() != Resource::kLoadReading) {
        return Resource::kStepIdle;
    }
    if (std::strstr(resource.GetPath(), "missing") != nullptr) {
        return kResultResourceEmptyFile;
    }
    if (resource.GetLoadMode() >= 3) {
        return resource.Resource::Update();  // bytes from memory are read as they are
    }
    resource.SetLoadState(Resource::kLoadDataReady);
    return Resource::kStepNext;
}

class InstantResource final : public Resource {
public:
    int32_t Update() override { return InstantStep(*this); }
};

// "glass" in the path gives a material of type 15, "shared" the shared-instancing flag, "k16"
// model kind 16.
class InstantModel final : public ExtendedModelResource {
public:
    int32_t Update() override
    {
        Description description;
        const std::string path = GetPath();
        description.materialTypes = {1, path.find("glass") != std::string::npos ? uint8_t{15} : uint8_t{2}};
        description.flags = path.find("shared") != std::string::npos ? kFlagSharedInstancing : 0;
        description.modelKind = path.find("k16") != std::string::npos ? 16 : 1;
        SetDescription(description);
        return InstantStep(*this);
    }
};

inline Resource* CreateInstant(void*, void*) { return new InstantResource(); }
inline Resource* CreateInstantModel(void*, void*) { return new InstantModel(); }

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = ResourceManager::Create(1);
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->Initialize(), 0);
        ASSERT_EQ(manager->RegisterKind(ResourceFactory::Make(&CreateInstantModel), "mdl"), 0);
        ASSERT_EQ(manager->RegisterKind(ResourceFactory::Make(&CreateSsbResource), "ssb"), 0);
        for (const char* extension : {"pcb", "skl", "bnmb", "efx", "sab", "anmb", "mtl", "tex", "sklb"}) {
            ASSERT_EQ(manager->RegisterKind(ResourceFactory::Make(&CreateInstant), extension), 0);
        }
    }
    void TearDown() override
    {
        manager->Shutdown();
        ResourceManager::Destroy();
    }

    ResourceManager* manager = nullptr;
};

}  // namespace model_test

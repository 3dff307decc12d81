#include "data/resource/ResourceCache.h"

#include <gtest/gtest.h>

#include "data/path/PathHash.h"
#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"
#include "data/resource/tests/StandaloneResource.h"
#include "data/resource/ResourceFactory.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceRequestList.h"
#include "data/resource/ResourceRequestSet.h"

namespace {

// A pack-like resource whose members are its dependents.
class PackLike final : public Resource {
public:
    Resource* members[2] = {};
    Resource* const* GetDependents(uint32_t* count) override
    {
        *count = 2;
        return members;
    }
};

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_resourceRequestList = CreateWorldObject<ResourceRequestList>();
        g_resourceCache = CreateWorldObject<ResourceCache>();
        ASSERT_TRUE(g_resourceCache->Initialize());
    }
    void TearDown() override
    {
        g_resourceCache->Shutdown();
        DestroyWorldObject(g_resourceCache);
        DestroyWorldObject(g_resourceRequestList);
    }

    // An open set holding `resources`, completed by one pass of the list.
    ResourceRequestSet* Complete(std::initializer_list<Resource*> resources)
    {
        ResourceRequestSet* request = g_resourceRequestList->CreateKindRequest(1);
        for (Resource* resource : resources) {
            request->AddResource(resource);
        }
        g_resourceRequestList->CompleteReady();
        return request;
    }
};

TEST_F(ResourceCacheTest, FindNeedsTheExactText)
{
    Resource* file = MakeStandaloneResource("data/Map/a.tex");
    ResourceRequestSet* request = Complete({file});
    Resource* found = g_resourceCache->Find("data/Map/a.tex");
    EXPECT_EQ(found, file);
    found->Release();
    EXPECT_EQ(g_resourceCache->Find("data/map/a.tex"), nullptr) << "no normalising";
    ResourcePath path("data/map/a.tex");
    EXPECT_EQ(g_resourceCache->FindByPath(path), nullptr);
    request->Release();
    file->Release();
}

TEST_F(ResourceCacheTest, AnEntryNamedByTwoRequestsGoesWithTheSecondRelease)
{
    Resource* file = MakeStandaloneResource("data/b.bin");
    ResourceRequestSet* one = Complete({file});
    ResourceRequestSet* two = Complete({file});
    EXPECT_EQ(g_resourceCache->GetEntryCount(file), 2);
    one->Release();
    g_resourceCache->Tick();
    EXPECT_EQ(g_resourceCache->GetEntryCount(file), 1);
    Resource* found = g_resourceCache->Find("data/b.bin");
    EXPECT_EQ(found, file);
    found->Release();
    two->Release();
    g_resourceCache->Tick();
    EXPECT_EQ(g_resourceCache->Find("data/b.bin"), nullptr);
    // Each removal deferred the resource's last release; the next ticks let them go.
    g_resourceCache->Tick();
    g_resourceCache->Tick();
    EXPECT_EQ(g_resourceCache->GetPendingReleaseCount(), 0u);
    EXPECT_EQ(file->ReferenceCount(), 1);
    file->Release();
}

TEST_F(ResourceCacheTest, PackMembersAreFindableByTheirOwnPaths)
{
    auto* pack = new PackLike();
    pack->SetPath("data/pack.pac");
    pack->SetLoadState(Resource::kLoadFinished);
    pack->members[0] = MakeStandaloneResource("data/pack/one.bin");
    pack->members[1] = MakeStandaloneResource("data/pack/two.bin");
    ResourceRequestSet* request = Complete({pack});
    for (const char* path : {"data/pack.pac", "data/pack/one.bin", "data/pack/two.bin"}) {
        Resource* found = g_resourceCache->Find(path);
        ASSERT_NE(found, nullptr) << path;
        found->Release();
    }
    request->Release();
    g_resourceCache->Tick();
    EXPECT_EQ(g_resourceCache->Find("data/pack/two.bin"), nullptr);
    g_resourceCache->Suspend();
    for (Resource* member : pack->members) {
        EXPECT_EQ(member->ReferenceCount(), 1);
        member->Release();
    }
    pack->Release();
}

TEST_F(ResourceCacheTest, ADeferredResourceIsReleasedOnlyAfterItsLoad)
{
    Resource* file = MakeStandaloneResource("data/c.bin", Resource::kLoadReading);
    g_resourceCache->DeferRelease(file);
    EXPECT_EQ(file->ReferenceCount(), 2);
    g_resourceCache->Tick();
    g_resourceCache->Tick();
    EXPECT_EQ(file->ReferenceCount(), 2) << "still loading";
    file->SetLoadState(Resource::kLoadFinished);
    g_resourceCache->Tick();
    EXPECT_EQ(file->ReferenceCount(), 1);
    EXPECT_EQ(g_resourceCache->GetPendingReleaseCount(), 0u);

    g_resourceCache->Suspend();
    g_resourceCache->DeferRelease(file);
    EXPECT_EQ(file->ReferenceCount(), 1) << "ignored while suspended";
    file->Release();
}

// A kind that never reads anything: enough to see that a load was started.
Resource* CreateIdle(void*, void*)
{
    return new Resource();
}

TEST_F(ResourceCacheTest, FindOrLoadLoadsOnlyMissingSoundBanks)
{
    ResourceManager* manager = ResourceManager::Create(1);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->Initialize(), 0);
    ASSERT_EQ(manager->RegisterKind(ResourceFactory::Make(&CreateIdle), "sab"), 0);
    ASSERT_EQ(manager->RegisterKind(ResourceFactory::Make(&CreateIdle), "tex"), 0);
    EXPECT_EQ(g_resourceCache->FindOrLoad("sound/missing.tex"), nullptr);
    Resource* bank = g_resourceCache->FindOrLoad("sound/missing.sab");
    ASSERT_NE(bank, nullptr) << "an asynchronous load was started";
    EXPECT_STREQ(bank->GetPath(), "sound/missing.sab");
    bank->Release();
    // The shutdown lets go of the load still in flight.
    manager->Shutdown();
    ResourceManager::Destroy();
}

}  // namespace

#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceMemory.h"
#include "data/resource/ResourceResults.h"
#include "data/resource/tests/StandaloneResource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A kind whose bytes are its own path text, read without any file; counts its hooks.
class EchoResource : public PathEchoResource
{
public:
    static std::atomic<int> s_destroyed;
    std::atomic<int> stateChanges{0};
    std::thread::id finishedOn;
    int32_t firstAnswer = kStepNext;  // what the first read step answers

    int32_t Update() override
    {
        if (GetLoadState() != kLoadReading)
            return kStepIdle;
        if (firstAnswer != kStepNext) {
            const int32_t answer = firstAnswer;
            firstAnswer = kStepNext;
            return answer;
        }
        return EchoPath();
    }
    Result OnStateChanged(int32_t) override
    {
        finishedOn = std::this_thread::get_id();
        ++stateChanges;
        return 0;
    }
    ~EchoResource() override { ++s_destroyed; }
};
std::atomic<int> EchoResource::s_destroyed{0};

Resource* CreateEcho(void* mainThreadCompletion, void*)
{
    auto* r = new EchoResource();
    if (mainThreadCompletion)
        r->SetFlags(Resource::kFlagMainThreadCompletion);
    return r;
}

std::atomic<uint64_t> g_availableMemory{UINT64_MAX};
uint64_t ProbeMemory() { return g_availableMemory.load(); }

class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_availableMemory = UINT64_MAX;
        manager = ResourceManager::Create(2);
        ASSERT_NE(manager, nullptr);
        manager->SetAvailableMemoryProbe(&ProbeMemory);
        ASSERT_EQ(manager->Initialize(), 0);
        ASSERT_EQ(manager->RegisterKind(ResourceFactory::Make(&CreateEcho), "echo"), 0);
        ASSERT_EQ(manager->RegisterKind(ResourceFactory::Make(&CreateEcho, this), "main"), 0);
    }
    void TearDown() override
    {
        manager->Shutdown();
        ResourceManager::Destroy();
    }

    Resource* LoadAsync(const char* path)
    {
        return manager->Load(path, HashResourcePath(path), false);
    }
    // Ticks until the resource finished; bounded.
    bool WaitFinished(Resource* r)
    {
        for (int i = 0; i < 20000 && r->GetLoadState() != Resource::kLoadFinished; ++i) {
            manager->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return r->GetLoadState() == Resource::kLoadFinished;
    }

    ResourceManager* manager = nullptr;
};

} // namespace

TEST(ResourcePathTest, NormalisingMatchesTheHash)
{
    struct Case
    {
        const char* given;
        const char* normalised;
    };
    const Case cases[] = {
        {"Chara//PL000\\Model.TEX", "chara/pl000/model.tex"},
        {"a\\/b.x", "a/b.x"},  // mixed separators fold into one, as the hash reads them
        {"a/\\\\b.x", "a/b.x"},
        {"plain/path.x", "plain/path.x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        char out[256];
        ASSERT_TRUE(ResourceManager::NormalisePath(c.given, out));
        EXPECT_STREQ(out, c.normalised);
        EXPECT_EQ(HashResourcePath(c.given), HashResourcePath(c.normalised));
        EXPECT_EQ(ResourceManager::NeedsNormalising(c.given), std::strcmp(c.given, c.normalised) != 0);
    }
    std::string longPath(300, 'a');
    char out[256];
    EXPECT_FALSE(ResourceManager::NormalisePath(longPath.c_str(), out));
    EXPECT_EQ(std::strlen(out), 255u);
}

TEST(ResourcePathTest, ExtensionRules)
{
    EXPECT_STREQ(ResourceManager::FindExtension("a/b.tex"), "tex");
    EXPECT_STREQ(ResourceManager::FindExtension("dir.d/file"), "d/file");
    EXPECT_EQ(ResourceManager::FindExtension("a/b"), nullptr);
    EXPECT_EQ(ResourceManager::FindExtension(".hidden"), nullptr);
}

TEST(ResourcePathTest, HashIsFnv1OfLowerCaseBytes)
{
    // FNV-1 of "a": (0x811C9DC5 * 16777619) ^ 'a'.
    EXPECT_EQ(HashResourcePath("a"), (0x811C9DC5u * 16777619u) ^ 0x61u);
    EXPECT_EQ(HashResourcePath("A"), HashResourcePath("a"));
    // Bytes above 0x7F are sign-extended before the exclusive-or.
    EXPECT_EQ(HashResourcePath("\xE9"), (0x811C9DC5u * 16777619u) ^ 0xFFFFFFE9u);
}

TEST_F(ResourceManagerTest, OnePathOneResource)
{
    Resource* a = LoadAsync("Chara//PL000.echo");
    Resource* b = LoadAsync("chara/pl000.echo");
    Resource* c = LoadAsync("chara\\/pl000.echo");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_STREQ(a->GetPath(), "chara/pl000.echo");
    ASSERT_TRUE(WaitFinished(a));
    EXPECT_EQ(a->GetResultState(), Resource::kResultLoaded);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->GetData()), a->GetDataSize()), "chara/pl000.echo");
    c->Release();
    b->Release();
    a->Release();
    EXPECT_EQ(manager->GetResourceCount(), 0u);
}

TEST_F(ResourceManagerTest, RefusalsReturnTheirCodes)
{
    EXPECT_EQ(manager->Load("", 0, false), nullptr);
    EXPECT_EQ(manager->GetOrCreate("", nullptr, 0, false, {}, nullptr), nullptr);
    EXPECT_EQ(manager->RegisterKind(ResourceFactory::Make(&CreateEcho), "echo"), kResultResourceKindExists);
    EXPECT_EQ(manager->LoadFromMemory("x.bin", nullptr, 4), nullptr);
    FileGroupEntry entry;
    std::strcpy(entry.name, "one");
    EXPECT_EQ(manager->RegisterFileGroup("group", &entry, 1), 0);
    EXPECT_EQ(manager->RegisterFileGroup("group", &entry, 1), kResultResourceGroupExists);
    std::string longPath(300, 'A');
    EXPECT_EQ(manager->Load(longPath.c_str(), HashResourcePath(longPath.c_str()), false), nullptr);

    // The first kind stays registered: its resources are echoes.
    Resource* r = LoadAsync("x.echo");
    ASSERT_TRUE(WaitFinished(r));
    EXPECT_NE(dynamic_cast<EchoResource*>(r), nullptr);
    EXPECT_EQ(r->Reload(nullptr, 0), 0);  // a finished resource reloads
    r->Release();
}

TEST_F(ResourceManagerTest, ReloadOfUnfinishedResourceIsRefused)
{
    g_availableMemory = 0;  // keeps the load pending
    Resource* r = LoadAsync("pending.echo");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Reload(nullptr, 0), kResultResourceNotLoaded);
    g_availableMemory = UINT64_MAX;
    ASSERT_TRUE(WaitFinished(r));
    r->Release();
}

// A reload asked for while the bytes are in but the load has not finished (it waits for the main
// thread) is refused without touching them: the finished resource still has its bytes.
TEST_F(ResourceManagerTest, RefusedReloadLeavesTheBytesOfAnUnfinishedLoad)
{
    Resource* r = LoadAsync("kept.main");
    ASSERT_NE(r, nullptr);
    // The loader publishes the bytes with the data-ready state; finishing waits for a tick.
    for (int i = 0; i < 20000 && r->GetLoadState() != Resource::kLoadDataReady; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_EQ(r->GetLoadState(), Resource::kLoadDataReady);
    ASSERT_NE(r->GetData(), nullptr);
    const uint8_t* bytes = r->GetData();
    EXPECT_EQ(r->Reload(nullptr, 0), kResultResourceNotLoaded);
    EXPECT_EQ(r->GetData(), bytes);
    ASSERT_TRUE(WaitFinished(r));
    EXPECT_EQ(r->GetResultState(), Resource::kResultLoaded);
    ASSERT_EQ(r->GetDataSize(), std::strlen("kept.main"));
    EXPECT_EQ(std::memcmp(r->GetData(), "kept.main", r->GetDataSize()), 0);
    r->Release();
}

// A load finished on a loader thread publishes "finished" after its last write: a thread that
// sees the state may read the resource at once (TSan reports the race if the order slips).
TEST_F(ResourceManagerTest, FinishedIsPublishedAfterTheLastWrite)
{
    for (int round = 0; round < 20; ++round) {
        const std::string path = "published" + std::to_string(round) + ".echo";
        Resource* r = LoadAsync(path.c_str());
        ASSERT_NE(r, nullptr);
        for (int i = 0; i < 200000 && r->GetLoadState() != Resource::kLoadFinished; ++i)
            std::this_thread::yield();
        ASSERT_EQ(r->GetLoadState(), Resource::kLoadFinished);
        EXPECT_EQ(r->GetRequest(), nullptr);
        EXPECT_EQ(r->GetResultState(), Resource::kResultLoaded);
        r->Release();
    }
}

TEST_F(ResourceManagerTest, MainThreadKindsFinishInTick)
{
    auto* onLoader = static_cast<EchoResource*>(LoadAsync("a.echo"));
    auto* onMain = static_cast<EchoResource*>(LoadAsync("b.main"));
    ASSERT_TRUE(WaitFinished(onLoader));
    ASSERT_TRUE(WaitFinished(onMain));
    EXPECT_NE(onLoader->finishedOn, std::this_thread::get_id());
    EXPECT_EQ(onMain->finishedOn, std::this_thread::get_id());
    EXPECT_EQ(onMain->stateChanges.load(), 1);
    EXPECT_TRUE(manager->IsIdle());
    onLoader->Release();
    onMain->Release();
}

TEST_F(ResourceManagerTest, ReleasingTheLastHolderDestroys)
{
    const int before = EchoResource::s_destroyed;
    Resource* a = LoadAsync("shared.echo");
    ASSERT_TRUE(WaitFinished(a));
    Resource* b = LoadAsync("shared.echo");
    EXPECT_EQ(a, b);
    b->Release();
    EXPECT_EQ(EchoResource::s_destroyed, before);
    EXPECT_EQ(manager->GetResourceCount(), 1u);
    a->Release();
    EXPECT_EQ(EchoResource::s_destroyed, before + 1);
    EXPECT_EQ(manager->GetResourceCount(), 0u);
}

TEST_F(ResourceManagerTest, LowMemoryKeepsLoadsPendingUntilItRises)
{
    g_availableMemory = ResourceManager::kMemoryToStartLoad - 1;
    Resource* r = LoadAsync("later.echo");
    manager->Tick();
    EXPECT_EQ(manager->GetPendingTotal(), 1u);
    EXPECT_EQ(r->GetLoadState(), Resource::kLoadNotStarted);
    g_availableMemory = UINT64_MAX;
    ASSERT_TRUE(WaitFinished(r));
    EXPECT_EQ(r->GetResultState(), Resource::kResultLoaded);
    r->Release();
}

TEST_F(ResourceManagerTest, RetriedStepReturnsAtPriorityOne)
{
    auto* r = static_cast<EchoResource*>(
        manager->GetOrCreate("retry.echo", "echo", HashResourcePath("retry.echo"), false,
                             ResourceFactory::Make([](void*, void*) -> Resource* {
                                 auto* e = new EchoResource();
                                 e->firstAnswer = Resource::kStepRetry;
                                 return e;
                             }),
                             nullptr));
    ASSERT_TRUE(WaitFinished(r));
    EXPECT_EQ(r->GetResultState(), Resource::kResultLoaded);
    EXPECT_TRUE(r->HasFlags(Resource::kFlagPriorityRetry));
    EXPECT_EQ(r->GetPriority(), 1);
    r->Release();
}

TEST_F(ResourceManagerTest, SynchronousFailuresGiveNullThenTheFailedResource)
{
    // No storage system: every file read fails.
    EXPECT_EQ(manager->Load("missing.bin", HashResourcePath("missing.bin"), true), nullptr);
    Resource* failed = LoadAsync("missing2.bin");
    ASSERT_TRUE(WaitFinished(failed));
    EXPECT_EQ(failed->GetResultState(), Resource::kResultFailed);
    Resource* again = manager->Load("missing2.bin", HashResourcePath("missing2.bin"), true);
    EXPECT_EQ(again, failed);
    again->Release();
    failed->Release();
}

TEST_F(ResourceManagerTest, MemoryLoadsBorrowOrCopy)
{
    static const uint8_t bytes[] = {1, 2, 3, 4};
    Resource* borrowed = manager->LoadFromMemory("mem/a.bin", bytes, sizeof(bytes),
                                                 ResourceFactory::Make([](void*, void*) -> Resource* {
                                                     auto* r = new Resource();
                                                     return r;
                                                 }));
    ASSERT_NE(borrowed, nullptr);
    EXPECT_EQ(borrowed->GetResultState(), Resource::kResultLoaded);
    // Synchronous memory loads always copy.
    EXPECT_TRUE(borrowed->HasFlags(Resource::kFlagCopyMemory));
    EXPECT_NE(borrowed->GetData(), bytes);
    EXPECT_EQ(std::memcmp(borrowed->GetData(), bytes, 4), 0);

    Resource plain;
    ASSERT_EQ(plain.LoadFromMemoryNow(bytes, sizeof(bytes)), 0);
    EXPECT_EQ(plain.GetData(), bytes);  // no copy flag: the caller's memory, never freed
    EXPECT_EQ(plain.GetResultState(), Resource::kResultLoaded);
    borrowed->Release();
}

TEST_F(ResourceManagerTest, ManyLoadsFromManyThreadsDrain)
{
    std::vector<std::thread> threads;
    std::vector<std::vector<Resource*>> loaded(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const std::string path = "sound/" + std::to_string(i % 200) + ".echo";
                loaded[t].push_back(manager->Load(path.c_str(), HashResourcePath(path.c_str()), false));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < 20000 && !manager->IsIdle(); ++i) {
        manager->Tick();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_EQ(manager->GetResourceCount(), 200u);
    for (auto& list : loaded)
        for (Resource* r : list) {
            EXPECT_EQ(r->GetResultState(), Resource::kResultLoaded);
            r->Release();
        }
    EXPECT_EQ(manager->GetResourceCount(), 0u);
}

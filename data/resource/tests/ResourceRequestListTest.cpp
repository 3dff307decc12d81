#include "data/resource/ResourceRequestList.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "data/resource/ResourceKindRequest.h"

namespace {

// Writes every call it gets into a shared log.
class LoggingRequest final : public ResourceRequest {
public:
    LoggingRequest(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    void NotifyFirst(uint32_t value) override { m_log.push_back(m_name + " first " + std::to_string(value)); }
    void NotifySecond(uint32_t value) override { m_log.push_back(m_name + " second " + std::to_string(value)); }
    void Cancel(uint32_t position) override
    {
        m_log.push_back(m_name + " cancel " + std::to_string(position) + (IsLinked() ? " linked" : ""));
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class ResourceRequestListTest : public ::testing::Test {
protected:
    void SetUp() override { g_resourceRequestList = CreateWorldObject<ResourceRequestList>(); }
    void TearDown() override { DestroyWorldObject(g_resourceRequestList); }

    // Declared so that they outlive the list, which may still link them when the test ends.
    std::vector<std::string> m_log;
    LoggingRequest a{m_log, "a"};
    LoggingRequest b{m_log, "b"};
    LoggingRequest c{m_log, "c"};
};

TEST_F(ResourceRequestListTest, NotificationsReachEveryRequestInListOrder)
{
    ASSERT_TRUE(g_resourceRequestList->Add(&a));
    ASSERT_TRUE(g_resourceRequestList->Add(&b));
    EXPECT_FALSE(g_resourceRequestList->Add(&a)) << "listed once";
    g_resourceRequestList->NotifyFirst(3);
    g_resourceRequestList->NotifySecond(4);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a first 3", "b first 3", "a second 4", "b second 4"}));
}

TEST_F(ResourceRequestListTest, ShutdownCancelsEachRequestDetachedWithItsPosition)
{
    for (LoggingRequest* request : {&a, &b, &c}) {
        ASSERT_TRUE(g_resourceRequestList->Add(request));
    }
    ASSERT_TRUE(g_resourceRequestList->Remove(&b));
    g_resourceRequestList->Shutdown();
    EXPECT_EQ(m_log, (std::vector<std::string>{"a cancel 0", "c cancel 1"})) << "each is unlinked before its cancel";
    EXPECT_TRUE(g_resourceRequestList->IsClosed());
    EXPECT_EQ(g_resourceRequestList->Count(), 0u);
    EXPECT_FALSE(g_resourceRequestList->Add(&b)) << "a closed list takes nothing";
}

TEST_F(ResourceRequestListTest, DestroyingTheListLeavesRequestsUnlinked)
{
    ASSERT_TRUE(g_resourceRequestList->Add(&a));
    DestroyWorldObject(g_resourceRequestList);
    EXPECT_EQ(g_resourceRequestList, nullptr);
    EXPECT_FALSE(a.IsLinked());
    EXPECT_TRUE(m_log.empty());
}

TEST_F(ResourceRequestListTest, ARequestLetGoWhileListedLeavesTheList)
{
    auto gone = std::make_unique<LoggingRequest>(m_log, "gone");
    ASSERT_TRUE(g_resourceRequestList->Add(&a));
    ASSERT_TRUE(g_resourceRequestList->Add(gone.get()));
    ASSERT_TRUE(g_resourceRequestList->Add(&b));
    gone.reset();
    EXPECT_EQ(g_resourceRequestList->Count(), 2u);
    g_resourceRequestList->NotifyFirst(1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a first 1", "b first 1"}));
}

TEST_F(ResourceRequestListTest, ShutdownWhileAnotherThreadAddsLeavesEveryRequestOutOfTheList)
{
    constexpr int kRequests = 64;
    std::vector<std::string> cancelled;  // written under the list's lock only
    std::vector<std::unique_ptr<LoggingRequest>> requests;
    for (int i = 0; i < kRequests; ++i)
        requests.push_back(std::make_unique<LoggingRequest>(cancelled, "r"));
    std::atomic<int> accepted{0};
    std::atomic<bool> started{false};
    std::thread adder([&] {
        started = true;
        for (auto& request : requests)
            if (g_resourceRequestList->Add(request.get()))
                ++accepted;
    });
    while (!started) {
        std::this_thread::yield();
    }
    g_resourceRequestList->Shutdown();
    adder.join();
    EXPECT_EQ(g_resourceRequestList->Count(), 0u) << "nothing joins after the close";
    EXPECT_EQ(static_cast<int>(cancelled.size()), accepted.load()) << "every request that joined was cancelled";
}

}  // namespace

namespace {

TEST_F(ResourceRequestListTest, KindRequestsAreListedUntilTheirLastRelease)
{
    ResourceKindRequest* request = g_resourceRequestList->CreateKindRequest(4);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetKind(), 4u);
    EXPECT_EQ(request->GetPathCount(), 0u);
    EXPECT_FALSE(request->IsLoaded());
    EXPECT_TRUE(request->IsLinked());
    EXPECT_EQ(g_resourceRequestList->Count(), 1u);
    request->AddRef();
    request->Release();
    EXPECT_EQ(g_resourceRequestList->Count(), 1u);
    request->Release();
    EXPECT_EQ(g_resourceRequestList->Count(), 0u);

    g_resourceRequestList->Shutdown();
    EXPECT_EQ(g_resourceRequestList->CreateKindRequest(4), nullptr) << "a closed list makes none";
}

}  // namespace

#include "data/resource/ResourceRequestList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"
#include "data/resource/tests/StandaloneResource.h"
#include "data/resource/ResourceRequestListener.h"
#include "data/resource/ResourceRequestSet.h"

namespace {

// Logs every announcement; optionally makes a new request from inside the completion call.
class LoggingListener final : public ResourceRequestListener {
public:
    LoggingListener(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    void OnRequestCompleted(ResourceRequest* request) override
    {
        m_log.push_back(m_name + " completed " + std::to_string(request->GetKind()) +
                        (request->HasFailures() ? " failures" : ""));
        if (requestFromCallback && g_resourceRequestList != nullptr) {
            made = g_resourceRequestList->CreateKindRequest(9);
        }
    }
    void OnRequestReleased(ResourceRequest* request) override
    {
        m_log.push_back(m_name + " released " + std::to_string(request->GetKind()));
    }

    bool requestFromCallback = false;
    ResourceRequestSet* made = nullptr;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class ResourceRequestListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_resourceRequestList = CreateWorldObject<ResourceRequestList>();
        g_resourceRequestList->AddListener(&first);
        g_resourceRequestList->AddListener(&second);
    }
    void TearDown() override { DestroyWorldObject(g_resourceRequestList); }

    std::vector<std::string> m_log;
    LoggingListener first{m_log, "first"};
    LoggingListener second{m_log, "second"};
};

TEST_F(ResourceRequestListTest, AFailedFileCompletesTheFrameAfterWithTheFailureFlag)
{
    Resource* file = MakeStandaloneResource("missing.bin", Resource::kLoadReading);
    ResourceRequestSet* request = g_resourceRequestList->CreateKindRequest(5);
    ASSERT_NE(request, nullptr);
    request->AddResource(file);
    g_resourceRequestList->CompleteReady();
    EXPECT_FALSE(request->IsComplete()) << "still loading";
    EXPECT_FALSE(g_resourceRequestList->IsEmpty());

    // The load fails: it finishes with result state 2.
    file->SetResultState(Resource::kResultFailed);
    file->SetLoadState(Resource::kLoadFinished);
    g_resourceRequestList->CompleteReady();
    EXPECT_TRUE(request->IsComplete());
    EXPECT_TRUE(request->HasFailures());
    EXPECT_EQ(request->GetResource(0), nullptr) << "the failed file is dropped";
    EXPECT_TRUE(g_resourceRequestList->IsEmpty());
    EXPECT_EQ(m_log, (std::vector<std::string>{"first completed 5 failures", "second completed 5 failures"}));
    EXPECT_EQ(request->ReferenceCount(), 1) << "only the holder's reference is left";

    m_log.clear();
    request->Release();
    EXPECT_EQ(m_log, (std::vector<std::string>{"first released 5", "second released 5"}));
    file->Release();
}

TEST_F(ResourceRequestListTest, ASetStillAddingDoesNotComplete)
{
    ResourceRequestSet* request = g_resourceRequestList->CreateKindRequest(6);
    request->SetAdding(true);
    Resource* loaded = MakeStandaloneResource("a.bin", Resource::kLoadFinished);
    request->AddResource(loaded);
    request->AddPath(nullptr);  // an empty slot
    g_resourceRequestList->CompleteReady();
    EXPECT_FALSE(request->IsComplete());
    request->SetAdding(false);
    g_resourceRequestList->CompleteReady();
    EXPECT_TRUE(request->IsComplete());
    EXPECT_FALSE(request->HasFailures());
    EXPECT_EQ(request->GetCount(), 2u);
    Resource* held = request->GetResource(0);
    EXPECT_EQ(held, loaded);
    held->Release();
    request->Release();
    EXPECT_EQ(loaded->ReferenceCount(), 1) << "the set let its file go";
    loaded->Release();
}

TEST_F(ResourceRequestListTest, ASetReleasedWhileOpenGoesAfterItsCompletion)
{
    Resource* file = MakeStandaloneResource("b.bin", Resource::kLoadReading);
    ResourceRequestSet* request = g_resourceRequestList->CreateKindRequest(2);
    request->AddResource(file);
    request->Release();
    EXPECT_TRUE(m_log.empty()) << "the list's reference keeps it open";
    file->SetLoadState(Resource::kLoadFinished);
    g_resourceRequestList->CompleteReady();
    EXPECT_EQ(m_log, (std::vector<std::string>{"first completed 2", "second completed 2", "first released 2",
                                               "second released 2"}));
    EXPECT_EQ(file->ReferenceCount(), 1);
    file->Release();
}

TEST_F(ResourceRequestListTest, RequestsDuringShutdownAreRefused)
{
    ResourceRequestSet* open = g_resourceRequestList->CreateKindRequest(1);
    g_resourceRequestList->Shutdown();
    EXPECT_TRUE(g_resourceRequestList->IsEmpty());
    EXPECT_EQ(open->ReferenceCount(), 1) << "the list let its reference go";
    ResourcePath path("data/x.bin");
    const ResourceRequestPath entry{&path, nullptr, nullptr};
    EXPECT_EQ(g_resourceRequestList->Request(&entry, 1, 3), nullptr);
    EXPECT_EQ(g_resourceRequestList->CreateKindRequest(3), nullptr);
    open->Release();
}

TEST_F(ResourceRequestListTest, AListenerMayRequestFromItsCallback)
{
    first.requestFromCallback = true;
    ResourceRequestSet* request = g_resourceRequestList->CreateKindRequest(7);
    g_resourceRequestList->CompleteReady();
    ASSERT_NE(first.made, nullptr) << "no deadlock, and the new request is open";
    EXPECT_EQ(g_resourceRequestList->Count(), 1u);
    first.requestFromCallback = false;
    g_resourceRequestList->CompleteReady();
    EXPECT_TRUE(first.made->IsComplete());
    first.made->Release();
    request->Release();
}

TEST_F(ResourceRequestListTest, ARequestWithoutAManagerHoldsAnEmptySlot)
{
    ResourcePath path("data/x.bin");
    const ResourceRequestPath entry{&path, nullptr, nullptr};
    ResourceRequest* request = g_resourceRequestList->Request(&entry, 1, 3);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetCount(), 1u);
    EXPECT_EQ(request->GetResource(0), nullptr);
    g_resourceRequestList->CompleteReady();
    EXPECT_TRUE(request->IsComplete());
    request->Release();
}

}  // namespace

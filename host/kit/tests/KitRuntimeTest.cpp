#include "host/kit/kit_runtime.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

// Records what reaches the screen.
class RecordingHandler final : public ErrorHandler {
public:
    struct Shown {
        MessageType type;
        uint32_t id;
        std::string text;
    };
    std::vector<Shown>* shown;

protected:
    void ShowMessage(MessageType type, uint32_t id, const std::string& formatted) override
    {
        shown->push_back(Shown{type, id, formatted});
    }
};

// The ids the program silences or throttles; the kit's own ids must avoid them, and since the
// kit never raises them, tests feed the handler directly.
constexpr uint32_t kProgramDisabledIds[] = {
    0xAD83BD71, 0x8912B67D, 0xD871B1B4, 0x84B128A9, 0xF0FF0005, 0xF0345465,
    0xF07698BC, 0x9AB129B4, 0x912674BD, 0xDF874634, 0xF984631B, 0x871B6392,
    0xAFEAD150, 0x1A191BAF, 0x3B386CDB, 0x53E43E46, 0x53E43E45};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { Runtime::ResetInitNodesForTesting(); }
    void TearDown() override
    {
        if (Runtime::IsStarted())
            Runtime::Stop();
        Runtime::ResetInitNodesForTesting();
        system.QuitThread(router);
    }
    SystemBlockAllocator blocks;
    FreeListMemorySystem system{blocks};
    MemoryRouter* router = system.InitThread();
};

TEST_F(RuntimeTest, StartRunsEveryNodeOnceAndRegistersTheReader)
{
    EXPECT_FALSE(Runtime::IsContainerReaderRegistered());
    ASSERT_TRUE(Runtime::Start(*router));
    EXPECT_EQ(ThreadScope::Number(), 0);
    EXPECT_EQ(ThreadScope::Data()->router, router);
    for (const char* name : Runtime::kInitNodeNames)
        EXPECT_TRUE(Runtime::HasRun(name)) << name;
    EXPECT_TRUE(Runtime::IsContainerReaderRegistered());
    // A node that already ran succeeds without running again: arming a failure does not hit it.
    Runtime::FailInitNodeForTesting("Compat::Patcher");
    EXPECT_EQ(Runtime::RunInitNode("Compat::Patcher"), 0);
    EXPECT_LT(Runtime::RunInitNode("Common::NoSuchNode"), 0);
    Runtime::Stop();
    EXPECT_EQ(ThreadScope::Number(), -1);
    EXPECT_EQ(ErrorHandler::Current(), nullptr);
}

TEST_F(RuntimeTest, AFailingNodeFailsStartAndRunsOnTheNextTry)
{
    Runtime::FailInitNodeForTesting("Patches::Legacy::Collide");
    EXPECT_FALSE(Runtime::Start(*router));
    EXPECT_TRUE(Runtime::HasRun("Patches::Legacy::Common"));
    EXPECT_FALSE(Runtime::HasRun("Patches::Legacy::Collide"));
    EXPECT_FALSE(Runtime::HasRun("SimdTreeBroadPhase"));
    EXPECT_TRUE(Runtime::Start(*router));
    EXPECT_TRUE(Runtime::HasRun("SimdTreeBroadPhase"));
}

TEST_F(RuntimeTest, OnlyFormatNodesRegisterTheReader)
{
    EXPECT_EQ(Runtime::RunInitNode("Common::Patcher"), 0);
    EXPECT_FALSE(Runtime::IsContainerReaderRegistered());
    EXPECT_EQ(Runtime::RunInitNode("Common::ReadFormatXmlTagfile"), 0);
    EXPECT_TRUE(Runtime::IsContainerReaderRegistered());
}

TEST(ThreadScopeTest, NumbersComeFromOneCounterAndQuitClears)
{
    ThreadData::Entry entries[ThreadData::kEntryCount] = {};
    entries[16].words[1] = 0x1234;
    ThreadScope::SetEntryTemplate(entries);
    std::vector<int32_t> numbers(4);
    std::vector<uint64_t> copied(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            EXPECT_EQ(ThreadScope::Number(), -1);
            ThreadScope::Init(nullptr);
            numbers[i] = ThreadScope::Number();
            copied[i] = ThreadScope::Data()->entries[16].words[1];
            ThreadScope::Quit();
            EXPECT_EQ(ThreadScope::Number(), -1);
            EXPECT_EQ(ThreadScope::Data(), nullptr);
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(numbers[i], 0);
        if (i > 0) {
            EXPECT_NE(numbers[i], numbers[i - 1]);
        }
        EXPECT_EQ(copied[i], 0x1234u);
    }
}

TEST(ErrorHandlerTest, DisabledIdsAndLevelsBelowTheMinimumNeverShow)
{
    std::vector<RecordingHandler::Shown> shown;
    auto handler = std::make_unique<RecordingHandler>();
    handler->shown = &shown;
    RecordingHandler* h = handler.get();
    ErrorHandler::Install(std::move(handler));
    h->SetMinimumLevel(1);
    for (uint32_t id : kProgramDisabledIds)
        h->SetEnabled(id, false);

    EXPECT_FALSE(h->Message(MessageType::Report, 0x11, "below the minimum"));
    for (uint32_t id : kProgramDisabledIds)
        EXPECT_FALSE(h->Message(MessageType::FatalError, id, "silenced"));
    EXPECT_TRUE(shown.empty());

    EXPECT_TRUE(h->Message(MessageType::FatalError, 0x22, "shown", "file.cpp", 7));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Fatal Error 0x00000022: shown (file.cpp:7)");

    h->SetEnabled(kProgramDisabledIds[3], true);
    EXPECT_TRUE(h->Message(MessageType::Warning, kProgramDisabledIds[3], "back"));
    EXPECT_FALSE(h->IsEnabled(kProgramDisabledIds[4]));

    h->BeginSection(1, "loading");
    ErrorHandler::Raise(MessageType::Error, 0x33, "inside");
    h->EndSection();
    EXPECT_EQ(shown.back().text, "Error 0x00000033: [loading] inside");
    ErrorHandler::Install(nullptr);
    EXPECT_FALSE(ErrorHandler::Raise(MessageType::Error, 0x33, "nobody listens"));
}

TEST(ErrorHandlerTest, KitIdsAvoidTheProgramsDisabledIdsAndTypesHaveTheirNames)
{
    for (uint32_t own : message::kAll) {
        for (uint32_t disabled : kProgramDisabledIds)
            EXPECT_NE(own, disabled);
    }
    EXPECT_STREQ(ErrorHandler::TypeName(MessageType::Report), "Report");
    EXPECT_STREQ(ErrorHandler::TypeName(MessageType::Assert), "Assert");
    EXPECT_STREQ(ErrorHandler::TypeName(MessageType::FatalError), "Fatal Error");
}

struct Counter : RefCounted {
    explicit Counter(int* destroyed) : destroyed(destroyed) {}
    ~Counter() override { ++*destroyed; }
    int* destroyed;
};

TEST(RefCountedTest, LastReferenceDeletes)
{
    int destroyed = 0;
    auto* counter = new Counter(&destroyed);
    counter->AddReference();
    EXPECT_EQ(counter->ReferenceCount(), 2);
    counter->RemoveReference();
    EXPECT_EQ(destroyed, 0);
    counter->RemoveReference();
    EXPECT_EQ(destroyed, 1);
}

TEST(SignalTest, SubscribersAtTheHeadHearFirstAndLeaveByObjectAndCallback)
{
    std::string heard;
    Signal<char> signal;
    auto first = [](void* object, char c) { *static_cast<std::string*>(object) += c; };
    auto second = [](void* object, char c) { *static_cast<std::string*>(object) += char(c + 1); };
    signal.Subscribe(&heard, first);
    signal.Subscribe(&heard, second);
    signal.Fire('a');
    EXPECT_EQ(heard, "ba");
    std::string other;
    EXPECT_FALSE(signal.Unsubscribe(&other, first));
    EXPECT_TRUE(signal.Unsubscribe(&heard, second));
    signal.Fire('x');
    EXPECT_EQ(heard, "bax");
    EXPECT_EQ(signal.SubscriberCount(), 1u);
}

TEST(OutputStreamTest, PrintfGrowsPastItsBuffer)
{
    StringOutputStream out;
    std::string big(2000, 'k');
    out.Printf("%s|%d", big.c_str(), 5);
    EXPECT_EQ(out.Text(), big + "|5");
}

}  // namespace
}  // namespace kit

#include "platform/app/PlatformEntry.h"

#include "TestGame.h"
#include "TestGpuMachines.h"
#include "gpu/GpuDevice.h"
#include "host/file/FileSystem.h"
#include "host/memory/VirtualMemory.h"
#include "host/process/Process.h"
#include "host/window/WindowSystem.h"
#include "online/OnlineServices.h"
#include "platform/core/ResultLog.h"
#include "save/SaveManager.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class PlatformEntryTest : public ::testing::Test {
protected:
    int32_t Run(std::vector<const char*> extra = {})
    {
        m_arguments = {"torvale"};
        m_arguments.insert(m_arguments.end(), extra.begin(), extra.end());
        m_arguments.push_back(nullptr);
        return RunPlatformMain(static_cast<int32_t>(m_arguments.size() - 1), const_cast<char**>(m_arguments.data()),
                               &game);
    }

    TestGame game;
    StepRecorder steps;
    std::vector<const char*> m_arguments;
};

std::vector<StartupStep> AllStartupSteps()
{
    std::vector<StartupStep> all;
    for (int s = static_cast<int>(StartupStep::kCopyOptions); s <= static_cast<int>(StartupStep::kFinish); ++s)
        all.push_back(static_cast<StartupStep>(s));
    return all;
}

TEST_F(PlatformEntryTest, RunsStartUpInOrderTicksUntilQuitDrainsAndReturnsZero)
{
    game.quitAfterUpdates = 3;
    game.busyTicksAfterStop = 2;
    EXPECT_EQ(Run({"/memory_limit", "1.5", "/disable_direct_device", "/ignore_config"}), 0);

    // Options land in the application's copy.
    EXPECT_EQ(game.seenOptions.memoryLimit, 1536ull << 20);
    EXPECT_EQ(game.seenOptions.directDeviceOff, 1);
    EXPECT_EQ(game.seenOptions.directDestinationOff, 1);
    EXPECT_EQ(game.seenOptions.ignoreConfig, 1);
    EXPECT_EQ(game.seenOptions.argumentCount, 5);

    EXPECT_EQ(steps.startup, AllStartupSteps());
    ASSERT_EQ(steps.shutdown.size(), 15u);
    EXPECT_EQ(steps.shutdown.front(), ShutdownStep::kPageManagerThread);
    EXPECT_EQ(steps.shutdown.back(), ShutdownStep::kResultLog);
    for (size_t i = 1; i < steps.shutdown.size(); ++i)
        EXPECT_LT(static_cast<int>(steps.shutdown[i - 1]), static_cast<int>(steps.shutdown[i]));

    EXPECT_EQ(game.calls, (std::vector<std::string>{"prepare", "config", "initialize", "stop", "shutdown"}));
    // Three frames until quit, then one drain tick per busy answer plus the last idle one.
    EXPECT_EQ(game.updates, 3u + 3u);
    EXPECT_EQ(game.busyQueries, 3);
    EXPECT_EQ(game.preUpdates, game.updates);
    EXPECT_EQ(game.renderUpdates, game.updates);

    // Everything was taken down.
    EXPECT_EQ(GetPlatformApplication(), nullptr);
    EXPECT_EQ(GetResultLog(), nullptr);
    EXPECT_EQ(GpuDevice::Get(), nullptr);
    EXPECT_EQ(SaveManager::Get(), nullptr);
    EXPECT_EQ(OnlineServices::Get(), nullptr);
    EXPECT_EQ(host::WindowCount(), 0u);
}

TEST_F(PlatformEntryTest, FailingStepEndsStartUpAndItsCodeBecomesTheExitCode)
{
    // The device's own refusal is the first failure recorded, so it becomes the exit code.
    UseMachineWithoutSupportedCard();
    EXPECT_EQ(Run(), kResultGraphicsCardNotSupported);
    host::gpu::ResetSystemProfile();
    ASSERT_FALSE(steps.startup.empty());
    EXPECT_EQ(steps.startup.back(), StartupStep::kGpuDevice);
    EXPECT_EQ(game.updates, 0u);
    // The game never initialised, so it is not shut down; what was created is gone.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"prepare", "config"}));
    EXPECT_EQ(SaveManager::Get(), nullptr);
    EXPECT_EQ(GpuDevice::Get(), nullptr);
    EXPECT_EQ(GetPlatformApplication(), nullptr);
}

TEST_F(PlatformEntryTest, EachFailingStandInGivesItsCode)
{
    struct Case {
        std::function<void()> arrange;
        Result expected;
        StartupStep lastStep;
    } cases[] = {
        {[] { SaveManager::SetNextInitializeResult(ResultCode(0x96070005)); }, ResultCode(0x96070005),
         StartupStep::kSaveManager},
        {[] { OnlineServices::SetNextStartResult(ResultCode(0x960b0007)); }, ResultCode(0x960b0007),
         StartupStep::kOnlineServices},
        {[this] { game.initializeResult = ResultCode(0x96040042); }, ResultCode(0x96040042),
         StartupStep::kGameInitialize},
    };
    for (Case& c : cases) {
        game.initializeResult = kResultOk;
        steps.startup.clear();
        c.arrange();
        EXPECT_EQ(Run(), c.expected);
        ASSERT_FALSE(steps.startup.empty());
        EXPECT_EQ(steps.startup.back(), c.lastStep);
        EXPECT_EQ(OnlineServices::Get(), nullptr);
    }
}

TEST_F(PlatformEntryTest, MemorySystemThatCannotStartEndsTheRunWithAFailure)
{
    // Below the least the memory system accepts, and beyond what any address space holds.
    for (const uint64_t reserve : {8ull << 30, 1ull << 50}) {
        host::SetReserveSize(reserve);
        const int32_t code = Run();
        host::SetReserveSize(0);
        EXPECT_LT(code, 0) << reserve;
        EXPECT_NE(host::ExitStatusOfResult(code), 0) << reserve;
        EXPECT_TRUE(steps.startup.empty());
        EXPECT_EQ(GetPlatformApplication(), nullptr);
    }
}

TEST_F(PlatformEntryTest, QuitMessageCodeRules)
{
    game.onUpdate = [](TestGame&) { host::PostQuit(5); };
    EXPECT_EQ(Run(), 0);  // a positive quit code gives the shutdown result
    game.onUpdate = [](TestGame&) { host::PostQuit(-7); };
    EXPECT_EQ(Run(), -7);
}

TEST_F(PlatformEntryTest, RecordedFailureBecomesTheExitCode)
{
    game.quitAfterUpdates = 2;
    game.onUpdate = [](TestGame&) { ReportResult("", nullptr, ResultCode(0x96050001), kLevelError); };
    EXPECT_EQ(Run(), ResultCode(0x96050001));
}

TEST_F(PlatformEntryTest, ClosingTheGameWindowQuitsCleanly)
{
    game.onUpdate = [](TestGame& g) {
        if (g.updates == 2)
            host::PostWindowMessage(GpuDevice::Get()->GetWindowHandle(), host::kMsgClose, 0, 0);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(game.updates, 2u + 1u);  // two frames, then one drain tick
}

TEST_F(PlatformEntryTest, SignalQuitsCleanly)
{
    game.onUpdate = [](TestGame& g) {
        if (g.updates == 1)
            std::raise(SIGTERM);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(game.updates, 1u + 1u);
}

// Asks to quit (as Ctrl+C would) when start-up reaches the packs, before the game ever ticks.
class QuitAtResources : public StepRecorder {
public:
    void OnStartupStep(StartupStep step) override
    {
        StepRecorder::OnStartupStep(step);
        if (step == StartupStep::kStorageAndResources)
            std::raise(SIGTERM);
    }
};

TEST_F(PlatformEntryTest, QuitDuringStartUpEndsTheRunCleanly)
{
    // With a data folder the packs mount, and the quit is seen before the first of them.
    std::filesystem::create_directory("data");
    QuitAtResources quitter;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("torvale: error"), std::string::npos) << said;
    std::filesystem::remove("data");
    EXPECT_EQ(game.updates, 0u);
    EXPECT_EQ(std::count(quitter.startup.begin(), quitter.startup.end(), StartupStep::kFinish), 0);
}

std::vector<uint64_t> g_dispatchedAtUpdate;
int g_dispatched = 0;

int64_t CountingSubclass(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam, uintptr_t,
                         uintptr_t)
{
    if (message == 0x0400)
        ++g_dispatched;
    return host::CallNextProcedure(window, message, wParam, lParam);
}

TEST_F(PlatformEntryTest, PumpDispatchesAtMostTenMessagesPerPass)
{
    g_dispatched = 0;
    g_dispatchedAtUpdate.clear();
    game.quitAfterUpdates = 3;
    game.onUpdate = [](TestGame& g) {
        g_dispatchedAtUpdate.push_back(static_cast<uint64_t>(g_dispatched));
        if (g.updates == 1) {
            const host::WindowHandle window = GpuDevice::Get()->GetWindowHandle();
            host::AttachSubclassProcedure(window, CountingSubclass, 1, 0);
            for (int i = 0; i < 11; ++i)
                host::PostWindowMessage(window, 0x0400, static_cast<uint64_t>(i), 0);
        }
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_GE(g_dispatchedAtUpdate.size(), 3u);
    EXPECT_EQ(g_dispatchedAtUpdate[0], 0u);
    EXPECT_EQ(g_dispatchedAtUpdate[1], 10u);
    EXPECT_EQ(g_dispatchedAtUpdate[2], 11u);
}

// The working-folder rule in a temporary tree: "work" is the working folder, "program" stands
// for the executable's folder.
class WorkingFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host::GetWorkingFolder(m_before, sizeof(m_before)));
        char temp[] = "/tmp/torvale_entry_XXXXXX";
        ASSERT_NE(mkdtemp(temp), nullptr);
        m_root = temp;
        ASSERT_TRUE(host::CreateFolder((m_root + "/work").c_str()));
        ASSERT_TRUE(host::CreateFolder((m_root + "/program").c_str()));
        ASSERT_TRUE(host::SetWorkingFolder((m_root + "/work").c_str()));
    }
    void TearDown() override
    {
        host::SetWorkingFolder(m_before);
        for (const char* folder : {"/work/data", "/program/data", "/work", "/program", ""})
            host::RemoveFolder((m_root + folder).c_str());
    }
    static std::string Now()
    {
        char now[4096];
        host::GetWorkingFolder(now, sizeof(now));
        return now;
    }
    std::string Program() const { return m_root + "/program/"; }
    char m_before[4096] = {};
    std::string m_root;
};

TEST_F(WorkingFolderTest, DataBesideTheExecutableMovesTheWorkingFolder)
{
    SelectWorkingFolderFor(Program().c_str());
    EXPECT_EQ(Now(), m_root + "/work");  // no data anywhere: unchanged
    ASSERT_TRUE(host::CreateFolder((m_root + "/program/data").c_str()));
    SelectWorkingFolderFor(nullptr);
    EXPECT_EQ(Now(), m_root + "/work");  // executable folder unknown: unchanged
    SelectWorkingFolderFor(Program().c_str());
    EXPECT_EQ(Now(), m_root + "/program");
}

TEST_F(WorkingFolderTest, DataInTheWorkingFolderKeepsIt)
{
    ASSERT_TRUE(host::CreateFolder((m_root + "/work/data").c_str()));
    ASSERT_TRUE(host::CreateFolder((m_root + "/program/data").c_str()));
    SelectWorkingFolderFor(Program().c_str());
    EXPECT_EQ(Now(), m_root + "/work");
}

TEST_F(WorkingFolderTest, TooLongExecutableFolderLeavesTheFolderUnchanged)
{
    // A folder tree whose path is exactly 299 bytes, the most the "<folder>/data" text may hold,
    // and an executable folder inside it. That folder's "/data" text is cut to the tree's path,
    // which exists: only the length guard keeps the cut text from passing for the data folder.
    std::string tree = m_root + "/program";
    while (tree.size() < 299) {
        const size_t left = 299 - tree.size();
        const size_t part = left > 101 ? 100 : left > 50 ? left / 2 : left - 1;
        tree += "/" + std::string(part, 'p');
    }
    ASSERT_EQ(tree.size(), 299u);
    const std::string executable = tree + "/bin";
    std::error_code error;
    ASSERT_TRUE(std::filesystem::create_directories(executable, error)) << error.message();
    SelectWorkingFolderFor(executable.c_str());
    EXPECT_EQ(Now(), m_root + "/work");
    std::filesystem::remove_all(m_root + "/program", error);
}

}  // namespace

// Runs the program itself as a user would, with limits and settings that make it fail, and
// checks that each failure reads as one: a non-zero status and a line on stderr.
#include "data/storage/PackFormat.h"
#include "tools/content/DemoContent.h"
#include "tools/content/PackWriter.h"
#include "tools/content/RootListWriter.h"
#include "tools/content/TableWriter.h"
#include "torvale/tests/SlowBuildFactor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/capability.h>
#include <ostream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct RunOutcome {
    bool exited = false;
    int status = -1;
    std::string errors;
};

struct RunSettings {
    uint64_t addressSpaceLimit = 0;  // 0: none
    std::vector<std::pair<const char*, const char*>> environment;  // null value: unset
    int quitAfterSeconds = 0;  // 0: the run must end by itself; scaled by SlowBuildFactor()
    int quitSignal = SIGTERM;  // sent after quitAfterSeconds
    // When set, the quit is sent as soon as stderr holds this text (quitAfterSeconds is not
    // used); without it, the run is stopped at the time limit and fails.
    const char* quitOnceErrorsHold = nullptr;
    // Fills the run's folder before the program starts (the folder's path is given).
    void (*prepare)(const std::string& folder) = nullptr;
    // The program runs without the rights that read files whatever their permissions.
    bool withoutFileOverride = false;
};

// Gives up, for this process and what it starts, the rights that let root read any file.
void DropFileOverride()
{
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

// True when a program started without those rights is refused `path`.
bool ProgramIsRefused(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        DropFileOverride();
        execl("/bin/cat", "cat", path.c_str(), static_cast<char*>(nullptr));
        _exit(0);  // no cat to ask: the case is skipped
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

// Runs the program in an empty temporary folder; gives it 60 s (times the build's slowness)
// before it is killed.
RunOutcome RunProgram(const RunSettings& settings)
{
    RunOutcome outcome;
    char folder[] = "/tmp/torvale_run_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return outcome;
    if (settings.prepare != nullptr)
        settings.prepare(folder);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return outcome;
    const pid_t child = fork();
    if (child == 0) {
        if (settings.withoutFileOverride)
            DropFileOverride();
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(folder) != 0)
            _exit(120);
        for (const auto& [name, value] : settings.environment) {
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        if (settings.addressSpaceLimit != 0) {
            const rlimit limit{settings.addressSpaceLimit, settings.addressSpaceLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        execl(TORVALE_PROGRAM, TORVALE_PROGRAM, static_cast<char*>(nullptr));
        _exit(121);
    }
    close(pipeEnds[1]);
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    const auto start = std::chrono::steady_clock::now();
    bool quitSent = false;
    int waitStatus = 0;
    for (;;) {
        char buffer[512];
        ssize_t count;
        while ((count = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
            outcome.errors.append(buffer, static_cast<size_t>(count));
        if (waitpid(child, &waitStatus, WNOHANG) == child)
            break;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const bool quitDue = settings.quitOnceErrorsHold != nullptr
                                 ? outcome.errors.find(settings.quitOnceErrorsHold) != std::string::npos
                                 : settings.quitAfterSeconds != 0 &&
                                       elapsed > std::chrono::seconds(settings.quitAfterSeconds * SlowBuildFactor());
        if (quitDue && !quitSent) {
            kill(child, settings.quitSignal);
            quitSent = true;
        }
        if (elapsed > std::chrono::seconds(60 * SlowBuildFactor())) {
            kill(child, SIGKILL);
            waitpid(child, &waitStatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char buffer[512];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        outcome.errors.append(buffer, static_cast<size_t>(count));
    close(pipeEnds[0]);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    outcome.exited = WIFEXITED(waitStatus);
    outcome.status = outcome.exited ? WEXITSTATUS(waitStatus) : -1;
    return outcome;
}

struct FailingRun {
    const char* name;
    RunSettings settings;
    int status;
    const char* line;  // a text the stderr output must hold
};

TEST(TorvaleQuitTest, HangUpEndsTheRunThroughTheShutdownPathAsTerminateDoes)
{
    // Without content the run records the missing root list, so its status is not 0; what
    // matters is that every quit signal ends the run the same way, never by the signal itself.
    int statuses[3] = {};
    const int signals[3] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(signals[i]);
        RunSettings settings;
        settings.quitAfterSeconds = 1;
        settings.quitSignal = signals[i];
        const RunOutcome outcome = RunProgram(settings);
        ASSERT_TRUE(outcome.exited) << outcome.errors;
        statuses[i] = outcome.status;
    }
    EXPECT_EQ(statuses[1], statuses[0]);
    EXPECT_EQ(statuses[2], statuses[0]);
}

TEST(TorvaleQuitTest, DisplayWithoutAServerFallsBackToAHeadlessDriverAndSaysSo)
{
    RunSettings settings;
    settings.environment = {{"SDL_VIDEODRIVER", nullptr}, {"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", nullptr}};
    settings.quitAfterSeconds = 1;
    const RunOutcome outcome = RunProgram(settings);
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_NE(outcome.errors.find("running on a video driver that shows nothing"), std::string::npos)
        << outcome.errors;
}

// The demo content, as scripts/make-demo writes it.
void WriteDemo(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/data");
    WriteDemoContent(folder + "/data");
}

// The demo content with 0002.pac (an empty pack of the mount order) replaced by `bytes`.
void WriteDemoWithPack2(const std::string& folder, std::vector<uint8_t> bytes)
{
    WriteDemo(folder);
    WriteBytesToFile(folder + "/data/0002.pac", bytes);
}

std::vector<uint8_t> OneMemberPack()
{
    PackWriter writer("pack0002");
    writer.AddStored("a.bin", std::vector<uint8_t>(64, 7));
    return writer.Build();
}

struct ContentRun {
    const char* name;
    void (*prepare)(const std::string& folder);
    bool withoutFileOverride;
    const char* line;  // the code the stderr output must name
};

void PrintTo(const ContentRun& run, std::ostream* out)
{
    *out << run.name;
}

class TorvaleContentRunTest : public ::testing::TestWithParam<ContentRun> {};

TEST_P(TorvaleContentRunTest, DamagedContentEndsTheStartUpWithItsCodeOnStderr)
{
    RunSettings settings;
    settings.environment = {{"SDL_VIDEODRIVER", nullptr}, {"TORVALE_RESERVE_GIB", nullptr}};
    settings.prepare = GetParam().prepare;
    settings.withoutFileOverride = GetParam().withoutFileOverride;
    if (settings.withoutFileOverride) {
        char folder[] = "/tmp/torvale_probe_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string probe = std::string(folder) + "/probe";
        WriteBytesToFile(probe, {1});
        chmod(probe.c_str(), 0);
        const bool refused = ProgramIsRefused(probe);
        std::filesystem::remove_all(folder);
        if (!refused)
            GTEST_SKIP() << "a program started here reads files whatever their permissions";
    }
    const RunOutcome outcome = RunProgram(settings);
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_NE(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find(GetParam().line), std::string::npos) << outcome.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Content, TorvaleContentRunTest,
    ::testing::Values(
        ContentRun{"MemberClaimingOneTebibyte",
                   [](const std::string& folder) {
                       std::vector<uint8_t> pack = OneMemberPack();
                       reinterpret_cast<PackEntry*>(pack.data() + kPackHeaderFixedSize)->fileSize = 1ull << 40;
                       WriteDemoWithPack2(folder, pack);
                   },
                   false, "torvale: error 0x9608000f"},
        ContentRun{"HeaderLargerThanItsEntriesNeed",
                   [](const std::string& folder) {
                       std::vector<uint8_t> pack = OneMemberPack();
                       PackWrite32(pack.data() + kPackOffHeaderSize, 0x7FFFFF00u);
                       pack.resize(4096);
                       WriteDemoWithPack2(folder, pack);
                       std::filesystem::resize_file(folder + "/data/0002.pac", 0x80000000ull);
                   },
                   false, "torvale: error 0x9608000d"},
        ContentRun{"ChunkBeyondTheFile",
                   [](const std::string& folder) {
                       WriteDemo(folder);
                       PackWriter system("system");
                       system.AddToChunk("chunk/a.txt", std::vector<uint8_t>(100, 'a'));
                       std::vector<uint8_t> pack = system.Build();
                       auto* chunk = reinterpret_cast<PackChunkEntry*>(pack.data() + PackRead64(pack.data() + kPackOffChunkTable));
                       chunk->fileOffset = pack.size();
                       WriteBytesToFile(folder + "/data/0001.pac", pack);
                   },
                   false, "torvale: error 0x9608000f"},
        ContentRun{"FifoInPlaceOfAPack",
                   [](const std::string& folder) {
                       WriteDemo(folder);
                       std::filesystem::remove(folder + "/data/0002.pac");
                       mkfifo((folder + "/data/0002.pac").c_str(), 0644);
                   },
                   false, "torvale: error 0xa1000005"},
        ContentRun{"PackWithoutReadRights",
                   [](const std::string& folder) {
                       WriteDemo(folder);
                       chmod((folder + "/data/0002.pac").c_str(), 0);
                   },
                   true, "torvale: error 0xa1000005"}),
    [](const ::testing::TestParamInfo<ContentRun>& info) { return std::string(info.param.name); });

TEST(TorvaleQuitTest, DemoContentStillRunsAndQuitsWithStatusZero)
{
    RunSettings settings;
    // Info lines too, so that a quit which stops the mount (said as 0x9608000b at info level)
    // can be told from a run that was reached.
    settings.environment = {{"SDL_VIDEODRIVER", nullptr}, {"TORVALE_RESERVE_GIB", nullptr},
                            {"TORVALE_LOG_LEVEL", "info"}};
    settings.prepare = &WriteDemo;
    // A quit that comes while the packs still mount cancels the mount before the run is
    // reached: on a slow or loaded machine the run is repeated with twice the time, up to 16 s
    // (times the build's slowness).
    RunOutcome outcome;
    for (settings.quitAfterSeconds = 1; settings.quitAfterSeconds <= 16; settings.quitAfterSeconds *= 2) {
        outcome = RunProgram(settings);
        if (!outcome.exited || outcome.status != 0 || outcome.errors.find("0x9608000b") == std::string::npos)
            break;
    }
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("torvale: error"), std::string::npos) << outcome.errors;
}

// The program asked to check its GPU main road runs a hundred recorded frames on the started
// device before the game starts; their presented image came out as expected, and the run then
// quits as any other.
TEST(TorvaleQuitTest, TheGpuFrameCheckPresentsAHundredRecordedFramesAsExpected)
{
    RunSettings settings;
    settings.environment = {{"SDL_VIDEODRIVER", nullptr}, {"TORVALE_RESERVE_GIB", nullptr},
                            {"TORVALE_LOG_LEVEL", "info"}, {"TORVALE_GPU_CHECK", "100"}};
    settings.prepare = &WriteDemo;
    settings.quitOnceErrorsHold = "GPU frame check passed: 100 frames";
    const RunOutcome outcome = RunProgram(settings);
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("GPU frame check passed: 100 frames"), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("torvale: error"), std::string::npos) << outcome.errors;
}

TEST(TorvaleQuitTest, DamagedTableIsSaidAndTheRunEndsWithAFailingStatus)
{
    RunSettings settings;
    settings.environment = {{"SDL_VIDEODRIVER", nullptr}, {"TORVALE_RESERVE_GIB", nullptr}};
    // The item table cut to its first 10 bytes, with no patch pack to replace it.
    settings.prepare = [](const std::string& folder) {
        WriteDemo(folder);
        std::filesystem::remove(folder + "/data/0000.diff.pac");
        PackWriter tables("dtbx");
        RootListWriter rootList;
        rootList.AddTable("items", 95);
        tables.AddStored("root.dtbl", rootList.Build());
        tables.AddStored("items.dtbx", std::vector<uint8_t>(10, 0x42));
        tables.WriteFile(folder + "/data/0000.pac");
    };
    // Quit once the table's failure is said: a quit during the mount would end the run first.
    settings.quitOnceErrorsHold = "items.dtbx";
    const RunOutcome outcome = RunProgram(settings);
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_NE(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("items.dtbx"), std::string::npos) << outcome.errors;
}

void PrintTo(const FailingRun& run, std::ostream* out)
{
    *out << run.name;
}

class TorvaleRunTest : public ::testing::TestWithParam<FailingRun> {};

TEST_P(TorvaleRunTest, FailureEndsWithNonZeroStatusAndAStderrLine)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer maps terabytes of shadow memory before main: no program of it starts under
    // a small address-space limit.
    if (GetParam().settings.addressSpaceLimit != 0)
        GTEST_SKIP() << "a sanitizer build cannot start under an address-space limit";
#endif
    const RunOutcome outcome = RunProgram(GetParam().settings);
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_EQ(outcome.status, GetParam().status) << outcome.errors;
    EXPECT_NE(outcome.errors.find(GetParam().line), std::string::npos) << outcome.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TorvaleRunTest,
    ::testing::Values(
        // A 2 GiB address-space limit: the memory system cannot reserve its range.
        FailingRun{"SmallAddressSpace", {2ull << 30, {{"TORVALE_RESERVE_GIB", nullptr}}, 0}, 255,
                   "torvale: error 0xffffffff \"the memory system could not start\""},
        // A reserve below the memory system's least.
        FailingRun{"ReserveBelowTheLeast", {0, {{"TORVALE_RESERVE_GIB", "8"}}, 0}, 255,
                   "the memory system could not start"},
        // Without a data folder the program says so.
        FailingRun{"NoDataFolder", {0, {{"TORVALE_RESERVE_GIB", "8"}}, 0}, 255, "no data folder"},
        // A video driver that does not exist: the window step fails (0x96040004).
        FailingRun{"BogusVideoDriver", {0, {{"SDL_VIDEODRIVER", "bogus"}, {"TORVALE_RESERVE_GIB", nullptr}}, 0}, 4,
                   "torvale: error 0x96040004"}),
    [](const ::testing::TestParamInfo<FailingRun>& info) { return std::string(info.param.name); });

}  // namespace

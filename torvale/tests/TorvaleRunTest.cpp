// Runs the program itself as a user would, with limits and settings that make it fail, and
// checks that each failure reads as one: a non-zero status and a line on stderr.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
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
    int quitAfterSeconds = 0;  // 0: the run must end by itself
    int quitSignal = SIGTERM;  // sent after quitAfterSeconds
};

// Runs the program in an empty temporary folder; gives it 60 s before it is killed.
RunOutcome RunProgram(const RunSettings& settings)
{
    RunOutcome outcome;
    char folder[] = "/tmp/torvale_run_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return outcome;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return outcome;
    const pid_t child = fork();
    if (child == 0) {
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
        if (settings.quitAfterSeconds != 0 && !quitSent && elapsed > std::chrono::seconds(settings.quitAfterSeconds)) {
            kill(child, settings.quitSignal);
            quitSent = true;
        }
        if (elapsed > std::chrono::seconds(60)) {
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
    rmdir(folder);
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

void PrintTo(const FailingRun& run, std::ostream* out)
{
    *out << run.name;
}

class TorvaleRunTest : public ::testing::TestWithParam<FailingRun> {};

TEST_P(TorvaleRunTest, FailureEndsWithNonZeroStatusAndAStderrLine)
{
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

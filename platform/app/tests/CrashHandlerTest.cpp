#include "platform/app/CrashHandler.h"
#include "platform/app/CrashRecord.h"
#include "platform/core/StartupOptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct ChildRun {
    std::string output;
    int signal = 0;
    bool finished = false;
};

// Runs `crash` in a child process with the handler installed (dump folder `folder`, silent
// or not), its standard output in a pipe; waits at most 10 s.
ChildRun RunCrashingChild(const std::string& folder, bool silent, void (*crash)())
{
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    if (child == 0) {
        rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(pipeEnds[1], STDOUT_FILENO);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        close(pipeEnds[0]);
        StartupOptions options;
        options.exceptionsOff = silent ? 1 : 0;
        InstallCrashHandler(options, folder.c_str());
        crash();
        _exit(0);
    }
    close(pipeEnds[1]);
    ChildRun run;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) {
            run.finished = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!run.finished) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    return run;
}

std::string MakeFolder()
{
    char pattern[] = "/tmp/torvale-crash-XXXXXX";
    return mkdtemp(pattern);
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

// The faults are meant: UBSan would stop the child at its own check, before the fault reaches
// the handler under test.
__attribute__((no_sanitize("undefined"))) void WriteToNull()
{
    *static_cast<volatile int*>(nullptr) = 1;
}

volatile int g_zero = 0;

__attribute__((no_sanitize("undefined"))) void DivideByZero()
{
    volatile int value = 10 / g_zero;
    (void)value;
}

TEST(CrashHandlerTest, AWriteToAddressZeroLeavesTheReport)
{
    std::string root = MakeFolder();
    std::string folder = root + "/DebugDump";
    ChildRun run = RunCrashingChild(folder, false, WriteToNull);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.signal, SIGSEGV);
    EXPECT_NE(run.output.find("#\n# MAROV Exception\n#\n# code: 0xc0000005\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("# address: 0x0000000000000000\n"), std::string::npos);
    EXPECT_NE(run.output.find("書き込みを試みました"), std::string::npos);
    EXPECT_NE(run.output.find("# Rip: "), std::string::npos);
    EXPECT_NE(run.output.find("begin CreateFile\n"), std::string::npos);
    std::vector<std::string> files = Entries(folder);
    ASSERT_EQ(files.size(), 1u);  // the report; the lock file is gone
    EXPECT_NE(files[0].find("-MAROV-rev5086976-"), std::string::npos);
    std::ifstream report(folder + "/" + files[0]);
    std::stringstream text;
    text << report.rdbuf();
    EXPECT_NE(text.str().find("access violation(write)"), std::string::npos);
    EXPECT_NE(text.str().find("0xc0000005:"), std::string::npos);
    std::system(("rm -rf " + root).c_str());
}

TEST(CrashHandlerTest, IntegerDivisionByZeroIsNamed)
{
    std::string root = MakeFolder();
    ChildRun run = RunCrashingChild(root, false, DivideByZero);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.signal, SIGFPE);
    EXPECT_NE(run.output.find("# code: 0xc0000094\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("# address:"), std::string::npos);
    EXPECT_STREQ(CrashExceptionName(0xC0000094u, false, 0), "int divid by zero");
    std::system(("rm -rf " + root).c_str());
}

TEST(CrashHandlerTest, SilentModeWritesNoMoreThanFiveReports)
{
    std::string root = MakeFolder();
    for (int i = 0; i < 5; ++i) {
        std::ofstream(root + "/old" + std::to_string(i));
    }
    ChildRun run = RunCrashingChild(root, true, WriteToNull);
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.output.find("# MAROV Exception"), std::string::npos);
    EXPECT_EQ(run.output.find("begin CreateFile"), std::string::npos);
    EXPECT_EQ(Entries(root).size(), 5u);
    std::system(("rm -rf " + root).c_str());
}

// Another thread holds the standard output's stdio lock for ever when the crash comes: a
// handler that printed through stdio would wait for it and never report.
void CrashWhileStdoutIsLocked()
{
    static std::atomic<bool> locked{false};
    std::thread([] {
        flockfile(stdout);
        locked = true;
        pause();
    }).detach();
    while (!locked) {
        std::this_thread::yield();
    }
    WriteToNull();
}

TEST(CrashHandlerTest, TheCrashPathTakesNoLocks)
{
    std::string root = MakeFolder();
    ChildRun run = RunCrashingChild(root, false, CrashWhileStdoutIsLocked);
    ASSERT_TRUE(run.finished) << "the handler waited on a lock";
    EXPECT_EQ(run.signal, SIGSEGV);
    EXPECT_NE(run.output.find("# MAROV Exception"), std::string::npos);
    std::system(("rm -rf " + root).c_str());
}

TEST(CrashHandlerTest, NamesFollowTheAccessKind)
{
    EXPECT_STREQ(CrashExceptionName(0xC0000005u, true, 0), "access violation(read)");
    EXPECT_STREQ(CrashExceptionName(0xC0000005u, true, 8), "access violation");
    EXPECT_STREQ(CrashExceptionMessage(0xC0000005u, false, 0), "unknown exception");
    EXPECT_STREQ(CrashExceptionName(0x12345678u, false, 0), "unknown exception");
    EXPECT_STREQ(CrashExceptionName(0xC00000FDu, false, 0), "stack overflow");
}

} // namespace

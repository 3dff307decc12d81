// The whole frame through the program: the platform's entry runs the graphics module around a
// test game, on the software device, against a content folder written by the project's own
// tools. Test passes sit in all 38 renderer slots and tag their packets with their slot, recorder
// and order. Each run is a child process (the program's globals live once per process) limited to
// a number of processors, which sets W, the general pool's workers; what the game saw comes back
// through shared memory and is checked here.
#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/commands/GpuPackets.h"
#include "host/process/Process.h"
#include "platform/app/GameApplicationBase.h"
#include "platform/app/PlatformApplication.h"
#include "platform/app/PlatformEntry.h"
#include "platform/jobs/JobWorkerPool.h"
#include "render/Renderer.h"
#include "render/module/GraphicsModule.h"
#include "render/tests/TestRenderPasses.h"
#include "tools/content/DemoContent.h"
#include "tools/content/PackWriter.h"
#include "torvale/tests/SlowBuildFactor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using renderer_testing::Log;
using renderer_testing::TestPass;
using renderer_testing::TestPassKey;

constexpr uint32_t kFrameCheckReadyFrames = 6;
// Frames a run may take to become ready (or stopped) before the game gives up.
constexpr uint32_t kFrameCheckFrameLimit = 5000;
constexpr uint32_t kFrameCheckMaxPackets = 400;
constexpr uint32_t kFrameCheckRequestingSlot = 5;
// Four key groups: passes of one group record under one key on whichever thread runs them.
constexpr uint32_t kFrameCheckKeyGroups = 4;
constexpr uint32_t kFrameCheckNone = ~0u;
constexpr uint32_t kFrameCheckRecordMicroseconds = 300;
constexpr char kFrameCheckResourcePath[] = "framecheck/probe.tex";

struct FrameCheckPacket {
    uint32_t type;
    uint64_t key;
    uint32_t slot;      // test packets only
    uint32_t recorder;  // test packets only
    uint32_t order;     // test packets only
};

// One frame after readiness, as the game read it at the start of the next tick.
struct FrameCheckReadyFrame {
    uint32_t recordCount;
    uint32_t recordsWithoutList;
    uint32_t records[Renderer::kPassCount];
    uint32_t recordThreads[Renderer::kPassCount];  // a small number per thread
    uint32_t packetCount;
    bool packetsCut;
    FrameCheckPacket packets[kFrameCheckMaxPackets];
    uint32_t claimsTaken[5];
};

// What the game saw, written by the child into memory shared with this process.
struct FrameCheckReport {
    uint32_t workers;
    uint32_t groupJobCounts[Renderer::kGroupCount];
    uint32_t frames;
    // The first frame at whose start the probe resource and the noise tables had finished loading,
    // and the frame in which the passes were first asked (kFrameCheckNone: never).
    uint32_t firstLoadedFrame;
    uint32_t firstAskedFrame;
    uint32_t questions[Renderer::kPassCount];
    bool stopped;
    // Before readiness: packets other than the device's back-buffer clear and present.
    uint32_t earlyForeignPackets;
    uint32_t earlyForeignType;
    uint32_t readyFrameCount;
    FrameCheckReadyFrame readyFrames[kFrameCheckReadyFrames];
    uint32_t claimsBeforeReadyFrames[5];
};

// The test game: installs the test passes when offered the renderer's settings, reads each
// finished frame at the start of the next tick and quits after six ready frames (or six frames
// after the renderer stopped).
class FrameCheckGame final : public GameApplicationBase {
public:
    explicit FrameCheckGame(FrameCheckReport* report) : m_report(report) {}

    Result Initialize() override
    {
        const PlatformApplication* platform = GetPlatformApplication();
        m_report->workers = platform != nullptr && platform->generalPool != nullptr
                                ? platform->generalPool->GetWorkerCount()
                                : 0;
        if (Renderer* renderer = Renderer::Get())
            for (uint32_t group = 0; group < Renderer::kGroupCount; ++group)
                m_report->groupJobCounts[group] = renderer->GetGroupJobCount(group);
        return kResultOk;
    }
    void ReadStartupConfig(GpuDeviceDesc& description) override
    {
        description.vsync = 0;
        description.windowStyle &= ~kWindowStyleVisible;
    }
    void ConfigureRenderer(RendererSettings&) override { renderer_testing::InstallAllTestPasses(); }
    void Shutdown() override {}
    void Update() override
    {
        if (m_frame > 0)
            ReadFinishedFrame(m_frame - 1);
        if (Done())
            if (PlatformApplication* platform = GetPlatformApplication())
                platform->RequestQuit();
    }
    void RenderUpdate() override
    {
        Renderer* renderer = Renderer::Get();
        if (m_report->firstLoadedFrame == kFrameCheckNone && renderer != nullptr) {
            const auto* pass = static_cast<const TestPass*>(renderer->GetPass(kFrameCheckRequestingSlot));
            const Resource* probe = pass != nullptr ? pass->GetRequestedResource() : nullptr;
            if (probe != nullptr && probe->GetLoadState() == 1 && renderer->GetNoiseTables().IsDone())
                m_report->firstLoadedFrame = m_frame;
        }
        Log().Clear();
        if (renderer != nullptr && m_report->readyFrameCount == 0)
            for (uint32_t claim = 0; claim < 5; ++claim)
                m_report->claimsBeforeReadyFrames[claim] = renderer->GetClaimsTaken(claim);
        ++m_frame;
    }

private:
    bool Done() const
    {
        return m_report->readyFrameCount == kFrameCheckReadyFrames || m_frame >= kFrameCheckFrameLimit ||
               (m_report->stopped && m_frame >= m_stoppedAt + kFrameCheckReadyFrames);
    }

    void ReadFinishedFrame(uint32_t frame)
    {
        Renderer* renderer = Renderer::Get();
        GpuDevice* device = GpuDevice::Get();
        if (renderer == nullptr || device == nullptr)
            return;
        m_report->frames = frame + 1;
        for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
            m_report->questions[slot] = Log().readyQuestions[slot].load();
        if (m_report->firstAskedFrame == kFrameCheckNone && Log().TotalReadyQuestions() != 0)
            m_report->firstAskedFrame = frame;
        if (renderer->IsStopped() && !m_report->stopped) {
            m_report->stopped = true;
            m_stoppedAt = m_frame;
        }
        const bool ready = renderer->IsReady() && !renderer->IsStopped();
        const PacketEntry* merged = device->GetMergedList();
        const uint32_t count = merged != nullptr ? device->GetMergedCount() : 0;
        if (!ready || m_report->readyFrameCount == kFrameCheckReadyFrames) {
            for (uint32_t i = 0; i < count; ++i) {
                if (merged[i].packet == nullptr)
                    continue;
                const uint32_t type = *static_cast<const uint32_t*>(merged[i].packet);
                const bool present = type == PacketTypeNumber(GpuPacketType::kPresentWindow) && merged[i].key == ~0ull;
                if (!ready && type != PacketTypeNumber(GpuPacketType::kClearRenderTarget) && !present) {
                    ++m_report->earlyForeignPackets;
                    m_report->earlyForeignType = type;
                }
            }
            return;
        }
        FrameCheckReadyFrame& out = m_report->readyFrames[m_report->readyFrameCount++];
        {
            std::lock_guard<std::mutex> guard(Log().lock);
            out.recordCount = static_cast<uint32_t>(std::min<size_t>(Log().records.size(), Renderer::kPassCount));
            out.recordsWithoutList = Log().recordsWithoutList.load();
            for (uint32_t i = 0; i < out.recordCount; ++i) {
                out.records[i] = Log().records[i];
                out.recordThreads[i] = ThreadNumber(Log().recordThreads[i]);
            }
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (merged[i].packet == nullptr)
                continue;
            if (out.packetCount == kFrameCheckMaxPackets) {
                out.packetsCut = true;
                break;
            }
            FrameCheckPacket& packet = out.packets[out.packetCount++];
            packet.type = *static_cast<const uint32_t*>(merged[i].packet);
            packet.key = merged[i].key;
            if (packet.type == PacketTypeNumber(GpuPacketType::kShadingRate)) {
                const auto* tag = static_cast<const ShadingRatePacket*>(merged[i].packet);
                packet.slot = tag->value;
                packet.recorder = tag->values[0];
                packet.order = tag->values[1];
            }
        }
        for (uint32_t claim = 0; claim < 5; ++claim)
            out.claimsTaken[claim] = renderer->GetClaimsTaken(claim);
    }

    uint32_t ThreadNumber(std::thread::id thread)
    {
        const auto found = std::find(m_threads.begin(), m_threads.end(), thread);
        if (found != m_threads.end())
            return static_cast<uint32_t>(found - m_threads.begin());
        m_threads.push_back(thread);
        return static_cast<uint32_t>(m_threads.size() - 1);
    }

    FrameCheckReport* m_report;
    uint32_t m_frame = 0;
    uint32_t m_stoppedAt = 0;
    std::vector<std::thread::id> m_threads;
};

// The first `count` processors this process may run on; empty when it has fewer.
bool FrameCheckProcessors(uint32_t count, cpu_set_t* chosen)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    CPU_ZERO(chosen);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    uint32_t taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, chosen);
            ++taken;
        }
    }
    return taken == count;
}

struct FrameCheckOutcome {
    bool exited = false;
    int status = -1;
    std::string errors;
};

// The demo content with its third pack replaced by one holding the probe resource.
void WriteFrameCheckContent(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/data");
    ASSERT_TRUE(WriteDemoContent(folder + "/data"));
    PackWriter pack("framecheck");
    pack.AddStored("probe.tex", std::vector<uint8_t>(256, 0x3C));
    ASSERT_TRUE(pack.WriteFile(folder + "/data/0002.pac"));
}

// Runs the program's entry with the test game in a child limited to `processors` processors.
FrameCheckOutcome RunFrameCheck(uint32_t processors, uint32_t refusingSlot, FrameCheckReport* report)
{
    FrameCheckOutcome outcome;
    char folder[] = "/tmp/torvale_frame_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return outcome;
    WriteFrameCheckContent(folder);
    cpu_set_t chosen;
    FrameCheckProcessors(processors, &chosen);
    const std::string errorsPath = std::string(folder) + "/stderr.txt";
    const pid_t child = fork();
    if (child == 0) {
        const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0)
            dup2(errors, 2);
        if (chdir(folder) != 0 || sched_setaffinity(0, sizeof(chosen), &chosen) != 0)
            _exit(120);
        unsetenv("TORVALE_RESERVE_GIB");
        unsetenv("TORVALE_GPU_CHECK");
        *report = FrameCheckReport{};
        report->firstLoadedFrame = kFrameCheckNone;
        report->firstAskedFrame = kFrameCheckNone;
        Log().requestingSlot = kFrameCheckRequestingSlot;
        Log().requestedPath = kFrameCheckResourcePath;
        Log().refusingSlot = refusingSlot;
        Log().keyGroups = kFrameCheckKeyGroups;
        Log().recordMicroseconds = kFrameCheckRecordMicroseconds;
        FrameCheckGame game(report);
        GraphicsModule module(&game);
        char name[] = "torvale";
        char* arguments[] = {name, nullptr};
        _exit(host::ExitStatusOfResult(RunPlatformMain(1, arguments, &module)));
    }
    int waitStatus = 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (waitpid(child, &waitStatus, WNOHANG) == child)
            break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120 * SlowBuildFactor())) {
            kill(child, SIGKILL);
            waitpid(child, &waitStatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream errors(errorsPath);
    std::stringstream text;
    text << errors.rdbuf();
    outcome.errors = text.str();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    outcome.exited = WIFEXITED(waitStatus);
    outcome.status = outcome.exited ? WEXITSTATUS(waitStatus) : -1;
    return outcome;
}

// The stage markers of one frame: 14 view layers of 10 stage ids, in key order.
std::vector<uint64_t> FrameCheckMarkerKeys()
{
    std::vector<uint64_t> keys;
    for (uint32_t slot = 0; slot < Renderer::kOnScreenViews; ++slot) {
        const uint64_t layer = slot < 8 ? slot + 6 : slot - 8;
        for (uint32_t stage : Renderer::kStageIds)
            keys.push_back((stage + 4096 * layer) << 31);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Shared memory for one run's report, unmapped when the test ends.
class FrameCheckSharedReport {
public:
    FrameCheckSharedReport()
    {
        void* memory = mmap(nullptr, sizeof(FrameCheckReport), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        m_report = memory == MAP_FAILED ? nullptr : new (memory) FrameCheckReport{};
    }
    ~FrameCheckSharedReport()
    {
        if (m_report != nullptr)
            munmap(m_report, sizeof(FrameCheckReport));
    }
    FrameCheckReport* Get() const { return m_report; }

private:
    FrameCheckReport* m_report = nullptr;
};

struct FrameCheckCase {
    const char* name;
    uint32_t processors;  // 3 leave W = 1, 4 leave W = 2
    uint32_t workers;
};

class TorvaleFrameTest : public ::testing::TestWithParam<FrameCheckCase> {};

TEST_P(TorvaleFrameTest, SixReadyFramesRecordEveryPassOnceBetweenTheStageMarkersInKeyOrder)
{
    cpu_set_t probe;
    if (!FrameCheckProcessors(GetParam().processors, &probe))
        GTEST_SKIP() << "fewer than " << GetParam().processors << " processors to run on";
    FrameCheckSharedReport shared;
    ASSERT_NE(shared.Get(), nullptr);
    const FrameCheckOutcome outcome = RunFrameCheck(GetParam().processors, kFrameCheckNone, shared.Get());
    const FrameCheckReport& report = *shared.Get();
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("torvale: error"), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("ThreadSanitizer"), std::string::npos) << outcome.errors;
    ASSERT_EQ(report.workers, GetParam().workers);

    // W workers give groups of W and W + 1 jobs.
    bool sawW = false;
    bool sawMore = false;
    for (uint32_t group = 0; group < Renderer::kGroupCount; ++group) {
        const uint32_t jobs = report.groupJobCounts[group];
        EXPECT_TRUE(jobs == report.workers || jobs == report.workers + 1) << group << ": " << jobs;
        sawW = sawW || jobs == report.workers;
        sawMore = sawMore || jobs == report.workers + 1;
    }
    EXPECT_TRUE(sawW && sawMore);

    // Before readiness nothing but the device's own clear and present. The passes are asked
    // once, in the first frame whose readiness check finds everything loaded: at the latest the
    // first frame that began with it loaded, one frame earlier when the last load finished
    // during that frame before the check (a pass asked too early answers false and stops the
    // renderer).
    EXPECT_EQ(report.earlyForeignPackets, 0u) << "a packet of type " << report.earlyForeignType;
    ASSERT_NE(report.firstLoadedFrame, kFrameCheckNone) << outcome.errors;
    EXPECT_LE(report.firstAskedFrame, report.firstLoadedFrame);
    EXPECT_GE(report.firstAskedFrame + 1, report.firstLoadedFrame);
    EXPECT_FALSE(report.stopped);
    for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
        EXPECT_EQ(report.questions[slot], 1u) << slot;
    ASSERT_EQ(report.readyFrameCount, kFrameCheckReadyFrames) << "frames seen: " << report.frames;

    const std::vector<uint64_t> markerKeys = FrameCheckMarkerKeys();
    for (uint32_t index = 0; index < kFrameCheckReadyFrames; ++index) {
        SCOPED_TRACE(testing::Message() << "ready frame " << index);
        const FrameCheckReadyFrame& frame = report.readyFrames[index];

        // Every Record once; 9, 22 and 33 one after the other on one thread.
        std::vector<uint32_t> sorted(frame.records, frame.records + frame.recordCount);
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted.size(), Renderer::kPassCount);
        for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
            EXPECT_EQ(sorted[slot], slot);
        EXPECT_EQ(frame.recordsWithoutList, 0u) << "passes recorded on a thread without a command list";
        const auto at = [&frame](uint32_t slot) {
            return static_cast<uint32_t>(std::find(frame.records, frame.records + frame.recordCount, slot) - frame.records);
        };
        std::vector<uint32_t> onChain;
        for (uint32_t i = 0; i < frame.recordCount; ++i)
            if (frame.recordThreads[i] == frame.recordThreads[at(9)])
                onChain.push_back(frame.records[i]);
        const auto nine = std::find(onChain.begin(), onChain.end(), 9u);
        ASSERT_LE(nine + 3, onChain.end());
        EXPECT_EQ(*(nine + 1), 22u);
        EXPECT_EQ(*(nine + 2), 33u);

        // The stream: in key order; among equal keys the lower recorder first, and one
        // recorder's packets in their recording order; 140 markers at the stage keys.
        ASSERT_FALSE(frame.packetsCut);
        std::vector<uint64_t> markers;
        uint32_t tagged = 0;
        for (uint32_t i = 0; i < frame.packetCount; ++i) {
            const FrameCheckPacket& packet = frame.packets[i];
            if (i > 0) {
                EXPECT_LE(frame.packets[i - 1].key, packet.key) << i;
            }
            if (packet.type == PacketTypeNumber(GpuPacketType::kSplitPoint))
                markers.push_back(packet.key);
            if (packet.type != PacketTypeNumber(GpuPacketType::kShadingRate))
                continue;
            ++tagged;
            EXPECT_EQ(packet.key, TestPassKey(packet.slot, kFrameCheckKeyGroups)) << packet.slot;
            EXPECT_LT(packet.recorder, GpuDevice::kMaxRecorders) << packet.slot;
            const FrameCheckPacket* before = i > 0 ? &frame.packets[i - 1] : nullptr;
            if (before != nullptr && before->type == packet.type && before->key == packet.key) {
                EXPECT_TRUE(before->recorder < packet.recorder ||
                            (before->recorder == packet.recorder && before->order < packet.order))
                    << "slot " << before->slot << " (recorder " << before->recorder << ") before slot " << packet.slot
                    << " (recorder " << packet.recorder << ")";
            }
        }
        EXPECT_EQ(markers, markerKeys);
        EXPECT_EQ(tagged, Renderer::kPassCount);

        // Every claim once a frame.
        for (uint32_t claim = 0; claim < 5; ++claim)
            EXPECT_EQ(frame.claimsTaken[claim], report.claimsBeforeReadyFrames[claim] + index + 1) << claim;
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, TorvaleFrameTest,
                         ::testing::Values(FrameCheckCase{"OneWorker", 3, 1}, FrameCheckCase{"TwoWorkers", 4, 2}),
                         [](const ::testing::TestParamInfo<FrameCheckCase>& info) { return std::string(info.param.name); });

TEST(TorvaleFrameStopTest, AFalseReadyAnswerStopsTheRendererForGoodAndTheRunStillEndsCleanly)
{
    cpu_set_t probe;
    if (!FrameCheckProcessors(3, &probe))
        GTEST_SKIP() << "fewer than 3 processors to run on";
    FrameCheckSharedReport shared;
    ASSERT_NE(shared.Get(), nullptr);
    const FrameCheckOutcome outcome = RunFrameCheck(3, 12, shared.Get());
    const FrameCheckReport& report = *shared.Get();
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    ASSERT_TRUE(report.stopped) << "frames seen: " << report.frames;
    // Asked once each; nothing is recorded before or after the stop.
    for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
        EXPECT_EQ(report.questions[slot], 1u) << slot;
    EXPECT_EQ(report.readyFrameCount, 0u);
    EXPECT_EQ(report.earlyForeignPackets, 0u) << "a packet of type " << report.earlyForeignType;
}

}  // namespace

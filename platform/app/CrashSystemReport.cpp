#include "platform/app/CrashSystemReport.h"

#include "host/crash/CrashSignals.h"
#include "host/process/Process.h"
#include "online/Storefront.h"
#include "platform/app/FeatureSwitchList.h"
#include "platform/app/PlatformApplication.h"
#include "platform/app/SystemReport.h"
#include "platform/core/MemorySavingMode.h"
#include "platform/memory/MemorySystem.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

char g_computerName[128];
char g_crashUserName[128];
constexpr const char* kReportChangelist = "5086976";
constexpr const char* kReportBuildUser = "torvale";
constexpr const char* kReportBuildLabel = "main";

// One line of `size` bytes' worth: "<label> <a> / <b> MiB" with two decimals.
host::SignalSafeText& Mebibytes(host::SignalSafeText& out, uint64_t bytes)
{
    const uint64_t hundredths = bytes / 1024 * 100 / 1024;
    return out.Decimal(hundredths / 100).Text(".").Decimal(hundredths % 100, 2);
}

// A value in kB from /proc/meminfo, in bytes; 0 when the line is missing.
uint64_t MeminfoBytes(const char* text, const char* key)
{
    const char* at = std::strstr(text, key);
    if (at == nullptr) return 0;
    at += std::strlen(key);
    while (*at == ' ' || *at == '\t') ++at;
    uint64_t value = 0;
    while (*at >= '0' && *at <= '9') value = value * 10 + static_cast<uint64_t>(*at++ - '0');
    return value * 1024;
}

template <size_t N>
void Finish(CrashTextBlock<N>& block, const host::SignalSafeText& text)
{
    block.length = static_cast<uint32_t>(text.Size());
}

}  // namespace

void PrepareCrashSystemReport()
{
    if (!host::GetComputerName(g_computerName, sizeof g_computerName)) g_computerName[0] = '\0';
    if (!host::GetUserName(g_crashUserName, sizeof g_crashUserName)) g_crashUserName[0] = '\0';
}

void WriteCrashMemoryBlock(CrashTextBlock<2048>& block)
{
    char info[4096];
    ssize_t got = -1;
    const int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        got = read(fd, info, sizeof info - 1);
        close(fd);
    }
    info[got > 0 ? got : 0] = '\0';
    const uint64_t memTotal = MeminfoBytes(info, "MemTotal:");
    const uint64_t memAvailable = MeminfoBytes(info, "MemAvailable:");
    host::SignalSafeText out(block.text, CrashTextBlock<2048>::kCapacity);
    Mebibytes(out.Text("PageFile "), MeminfoBytes(info, "SwapFree:")).Text(" / ");
    Mebibytes(out, MeminfoBytes(info, "SwapTotal:")).Text(" MiB\n");
    Mebibytes(out.Text("PhysicalMemory "), memTotal > memAvailable ? memTotal - memAvailable : 0).Text(" / ");
    Mebibytes(out, memTotal).Text(" MiB\n");
    Mebibytes(out.Text("CommitMemory "), GetCommittedBytes()).Text(" MiB\n");
    Finish(block, out);
}

void WriteCrashSystemBlock(CrashTextBlock<1024>& block, const CrashSystemFacts& facts)
{
    static const char* const kOsNames[] = {"Windows10", "Windows11", "NotSupported"};
    host::SignalSafeText out(block.text, CrashTextBlock<1024>::kCapacity);
    out.Text("Build user: ").Text(kReportBuildUser).Text("\n");
    out.Text("Build changelist: ").Text(kReportChangelist).Text("\n");
    out.Text("Build label: ").Text(kReportBuildLabel).Text("\n");
    out.Text("OS: ").Text(facts.osKind < 3 ? kOsNames[facts.osKind] : "unknown").Text("\n");
    out.Text("実行PC: ").Text(g_computerName).Text("\n");
    out.Text("実行ユーザー: ").Text(g_crashUserName).Text("\n");
    out.Text("物理コア数: ").Decimal(facts.physicalCores).Text("\n");
    out.Text("論理コア数: ").Decimal(facts.logicalProcessors).Text("\n");
    out.Text("Any-Cores: ").Decimal(facts.anyCores).Text("\n");
    out.Text("P-Cores: ").Decimal(facts.performanceCores).Text("\n");
    out.Text("E-Cores: ").Decimal(facts.efficiencyCores).Text("\n");
    out.Text("MemorySavingMode: ").Text(facts.memorySavingMode ? "true" : "false").Text("\n");
    out.Text("IsSteamRunningOnSteamDeck: ").Text(facts.onSteamDeck ? "true" : "false").Text("\n");
    if (facts.storageThreadRuns) {
        out.Text("always_file_cache_clear: ").Text(facts.alwaysFileCacheClear ? "true" : "false").Text("\n");
        out.Text("file_cache_clear: ").Text(facts.fileCacheClear ? "true" : "false").Text("\n");
    }
    Finish(block, out);
}

void WriteCrashFeatureBlock(CrashTextBlock<256>& block, const FeatureSwitchList& switches)
{
    host::SignalSafeText out(block.text, CrashTextBlock<256>::kCapacity);
    for (uint32_t i = 0; i < switches.Count(); ++i)
        out.Text(" ").Text(switches.NameAt(i)).Text(" => ").Text(switches.EnabledAt(i) ? "enable" : "disable").Text("\n");
    Finish(block, out);
}

void WriteCrashSystemReport(const PlatformApplication& application, CrashRecord& record)
{
    CrashSystemFacts facts;
    facts.physicalCores = application.physicalCoreCount;
    facts.logicalProcessors = application.logicalProcessorCount;
    facts.anyCores = application.anyCoreCount;
    facts.performanceCores = application.performanceCoreCount;
    facts.efficiencyCores = application.efficiencyCoreCount;
    facts.osKind = application.osKind;
    facts.memorySavingMode = IsMemorySavingMode();
    facts.onSteamDeck = IsSteamRunningOnSteamDeck();
    facts.storageThreadRuns = application.StorageThreadRuns();
    facts.alwaysFileCacheClear = application.alwaysFileCacheClear;
    facts.fileCacheClear = application.fileCacheClear;
    WriteCrashMemoryBlock(record.memory);
    WriteCrashSystemBlock(record.buildAndSystem, facts);
    WriteCrashFeatureBlock(record.featureSwitches, application.featureSwitches);
    SystemReport::WriteDeviceSection(record.gpuDevice);
}

#include "platform/app/CrashHandler.h"

#include "host/crash/CrashSignals.h"
#include "host/process/Process.h"
#include "platform/app/CrashRecord.h"
#include "platform/app/CrashSystemReport.h"
#include "platform/app/PlatformApplication.h"
#include "platform/core/StartupOptions.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr uint32_t kRecordCount = 256;
constexpr uint32_t kMaxDumpEntries = 5;
constexpr const char* kChangelist = "5086976";

// Prepared at installation; the crash path only reads them.
struct CrashSettings {
    bool silent = false;
    char dumpFolder[1024] = {};
    char userName[258] = {};
    char jobName[128] = {};
    char buildNumber[32] = {};
    char buildAddress[256] = {};
};

CrashSettings g_settings;
CrashRecord g_records[kRecordCount];
std::atomic<uint32_t> g_recordsTaken{0};
thread_local CrashRecord* t_record = nullptr;
std::atomic<uint32_t> g_activeCrashes{0};
std::atomic<bool> g_handling{false};
// The report text of one crash, and the file names; used under g_handling only.
char g_report[8192];
char g_path[1200];
char g_lockPath[1200];

template <size_t N>
void CopyInto(CrashTextBlock<N>& block, const char* text)
{
    host::SignalSafeText out(block.text, N);
    out.Text(text);
    block.length = static_cast<uint32_t>(out.Size());
}

void ReadEnvironment(char* out, size_t size, const char* name)
{
    const char* value = std::getenv(name);
    std::strncpy(out, value != nullptr ? value : "", size - 1);
    out[size - 1] = '\0';
}

struct ExceptionText {
    uint32_t code;
    const char* name;
    const char* message;
};

constexpr ExceptionText kExceptions[] = {
    {0x80000002u, "datatype misalignment", "境界整列をサポートしないハードウェア上で、スレッドが境界に整列していないデータの読み取りまたは書き込みを試みました。"},
    {0x80000003u, "break point", "ブレークポイントに到達しました。"},
    {0x80000004u, "single step", "トレーストラップなどの単一命令メカニズムから 1 つの命令の実行が通知されました。"},
    {0xC0000006u, "in page error", "スレッドが存在しないページにアクセスしようとした、システムがページをロードすることができませんでした。ネットワーク経由でプログラムを実行中にネットワーク接続が失われた場合に、この例外が発生する可能性があります。"},
    {0xC000001Du, "illegal instruction", "スレッドが無効な命令を実行しようとしました。"},
    {0xC0000025u, "noncontinuable exception", "継続不可能な例外が発生した後、スレッドが実行を継続しようとしました。"},
    {0xC0000026u, "invalid disposion", "例外ハンドラは、例外ディスパッチャに無効な処分を返しました。Cなどの高級言語を使用して、プログラマは、この例外が発生することはありません。"},
    {0xC000008Cu, "array bounds execeeded", "スレッドが範囲外の配列要素にアクセスしようとしました。"},
    {0xC000008Du, "float denomal operand", "浮動小数点演算のオペランドの 1 つが不正規化値です。不正規化値とは、小さすぎて標準の浮動小数点値として表現できない値です。"},
    {0xC000008Eu, "float divide by zero", "スレッドが浮動小数点値を 0 の浮動小数点除数で除算しようとしました。"},
    {0xC000008Fu, "float inexact result", "浮動小数点演算の結果を 10 進小数で正確に表現できません。"},
    {0xC0000090u, "float invalid operation", "このリストに含まれていない浮動小数点例外が発生しました。"},
    {0xC0000091u, "float oeverflow", "浮動小数点演算の指数が大きく、対応する型によって表現できません。"},
    {0xC0000092u, "float stack check", "浮動小数点演算の結果、スタックのオーバーフローまたはアンダーフローが発生しました。"},
    {0xC0000093u, "float underflow", "浮動小数点演算の指数が小さく、対応する型によって表現できません。"},
    {0xC0000094u, "int divid by zero", "スレッドが整数値を 0 の整数除数で除算しようとしました。"},
    {0xC0000095u, "int overflow", "整数演算結果の最上位ビットが繰り上がりました。"},
    {0xC0000096u, "priv instruction", "現在のマシンモードで許可されていない演算を行う命令をスレッドが実行しようとしました。"},
    {0xC00000FDu, "stack overflow", "スタックオーバーフローが発生しました。"},
};

// Years, months and days of a day count since 1970-01-01 (proleptic Gregorian), without the
// C library's time-zone code, which takes a lock.
void CivilFromDays(int64_t days, uint32_t* year, uint32_t* month, uint32_t* day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const uint64_t dayOfEra = static_cast<uint64_t>(days - era * 146097);
    const uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const uint64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = static_cast<uint32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *month = static_cast<uint32_t>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *year = static_cast<uint32_t>(static_cast<int64_t>(yearOfEra) + era * 400 + (*month <= 2 ? 1 : 0));
}

void AppendTimeStamp(host::SignalSafeText& out)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t seconds = now.tv_sec;
    uint32_t year;
    uint32_t month;
    uint32_t day;
    CivilFromDays(seconds / 86400, &year, &month, &day);
    const int64_t inDay = seconds % 86400;
    out.Decimal(year, 4).Decimal(month, 2).Decimal(day, 2).Text("-");
    out.Decimal(static_cast<uint64_t>(inDay / 3600), 2)
        .Decimal(static_cast<uint64_t>(inDay / 60 % 60), 2)
        .Decimal(static_cast<uint64_t>(inDay % 60), 2);
}

// Entries of a folder (without "." and ".."), read with the raw system call: opendir allocates.
uint32_t CountEntries(const char* folder)
{
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    alignas(8) char buffer[4096];
    uint32_t count = 0;
    while (true) {
        long read = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (read <= 0) {
            break;
        }
        for (long at = 0; at < read;) {
            const char* name = buffer + at + 19;  // d_ino 8, d_off 8, d_reclen 2, d_type 1
            uint16_t length;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
                ++count;
            }
            at += length;
        }
    }
    close(fd);
    return count;
}

void WriteText(int fd, const host::SignalSafeText& text)
{
    host::WriteAllSignalSafe(fd, text.Data(), text.Size());
}

void Register(host::SignalSafeText& out, const char* a, uint64_t av, const char* b, uint64_t bv)
{
    out.Text("# ").Text(a).Text(": ").Hex(av, 16).Text("  ").Text(b).Text(": ").Hex(bv, 16).Text(" \n");
}

void BuildReport(host::SignalSafeText& out, const host::CrashContext& c, const char* message)
{
    out.Text("#\n# MAROV Exception\n#\n# code: 0x").Hex(c.code, 8).Text("\n# message: ").Text(message).Text("\n");
    if (c.hasAddress) {
        out.Text("# address: 0x").Hex(c.address, 16).Text("\n");
    }
    out.Text("#\n# registers:\n");
    Register(out, "Rax", c.rax, "Rbx", c.rbx);
    Register(out, "Rcx", c.rcx, "Rdx", c.rdx);
    Register(out, "Rsi", c.rsi, "Rdi", c.rdi);
    Register(out, "Rbp", c.rbp, "Rsp", c.rsp);
    Register(out, "R8 ", c.r8, "R9 ", c.r9);
    Register(out, "R10", c.r10, "R11", c.r11);
    Register(out, "R12", c.r12, "R13", c.r13);
    Register(out, "R14", c.r14, "R15", c.r15);
    out.Text("# Rip: ").Hex(c.rip, 16).Text("  EFlags: ").Hex(c.eflags, 8).Text(" \n");
    out.Text("# SegGs: ").Hex(c.segGs, 8).Text("  SegFs: ").Hex(c.segFs, 8).Text(" \n");
    out.Text("# SegEs: ").Hex(c.segEs, 8).Text("  SegDs: ").Hex(c.segDs, 8).Text(" \n");
    out.Text("# SegCs: ").Hex(c.segCs, 8).Text("  SegSs: ").Hex(c.segSs, 8).Text(" \n#\n");
}

void ResetRecord(CrashRecord& record)
{
    record.exceptionName.Clear();
    record.codeAndMessage.Clear();
    for (ReportText& section : record.gameSections) {
        section.text[0] = '\0';
        section.length = 0;
        section.newline = true;
    }
    record.gpuDevice.text[0] = '\0';
    record.gpuDevice.length = 0;
    record.errorLogs[0] = '\0';
    CopyInto(record.buildJobName, g_settings.jobName);
    CopyInto(record.buildNumber, g_settings.buildNumber);
    CopyInto(record.buildAddress, g_settings.buildAddress);
    record.memory.Clear();
    record.buildAndSystem.Clear();
    record.featureSwitches.Clear();
    record.gameExtra.Clear();
    record.gameExtraShort.Clear();
    record.dataBlocks.Reset();
    record.state = 0;
}

// Writes the text report of one crash into the dump folder; the lock file names it meanwhile.
void WriteDumpFiles(const host::SignalSafeText& report, const CrashRecord* record)
{
    host::SignalSafeText path(g_path, sizeof g_path);
    path.Text(g_settings.dumpFolder).Text("/").Text(g_settings.userName).Text("-MAROV-rev").Text(kChangelist).Text("-");
    AppendTimeStamp(path);
    path.Text(".txt");

    int lock = open(g_lockPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (lock >= 0) {
        WriteText(lock, path);
        close(lock);
    }
    char line[160];
    host::SignalSafeText status(line, sizeof line);
    WriteText(STDOUT_FILENO, status.Text("begin CreateFile\n"));
    int fd = open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    status.Clear();
    WriteText(STDOUT_FILENO, status.Text("end CreateFile\n"));
    if (fd < 0) {
        status.Clear();
        WriteText(STDOUT_FILENO, status.Text("CreateFile Failed GetLastError() = ").Decimal(static_cast<uint64_t>(errno)).Text("\n"));
    } else {
        WriteText(fd, report);
        if (record != nullptr) {
            const char* blocks[] = {record->exceptionName.text, record->codeAndMessage.text,
                                    record->buildJobName.text,  record->buildNumber.text,
                                    record->buildAddress.text,  record->memory.text,
                                    record->buildAndSystem.text, record->featureSwitches.text};
            for (const char* block : blocks) {
                host::WriteAllSignalSafe(fd, block, std::strlen(block));
                host::WriteAllSignalSafe(fd, "\n", 1);
            }
            if (record->gpuDevice.length != 0)
                host::WriteAllSignalSafe(fd, record->gpuDevice.text, record->gpuDevice.length);
        }
        close(fd);
    }
    unlink(g_lockPath);
}

void OnCrash(const host::CrashContext& context)
{
    g_activeCrashes.fetch_add(1, std::memory_order_acq_rel);
    // Crashes of several threads are handled one after another; a wait that never ends would
    // hide the report, so after 10 s the next goes ahead.
    for (int waited = 0; g_handling.exchange(true, std::memory_order_acq_rel) && waited < 10000; ++waited) {
        timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    const char* name = CrashExceptionName(context.code, context.hasAddress, context.accessKind);
    const char* message = CrashExceptionMessage(context.code, context.hasAddress, context.accessKind);
    host::SignalSafeText report(g_report, sizeof g_report);
    BuildReport(report, context, message);
    WriteText(STDOUT_FILENO, report);

    CrashRecord* record = AcquireCrashRecord();
    if (record != nullptr) {
        ResetRecord(*record);
        CopyInto(record->exceptionName, name);
        host::SignalSafeText code(record->codeAndMessage.text, CrashTextBlock<1000>::kCapacity);
        code.Text("0x").Hex(context.code, 8).Text(":").Text(message);
        if (context.hasAddress) {
            code.Text(" (0x").Hex(context.address, 16).Text(")");
        }
        record->codeAndMessage.length = static_cast<uint32_t>(code.Size());
        if (const PlatformApplication* application = GetPlatformApplication())
            WriteCrashSystemReport(*application, *record);
    }
    if (!g_settings.silent) {
        char text[512];
        host::SignalSafeText box(text, sizeof text);
        box.Text("error : ").Text(name).Text(" 0x").Hex(context.code, 8).Text("\n");
        WriteText(STDERR_FILENO, box);
    }
    mkdir(g_settings.dumpFolder, 0755);
    if (!g_settings.silent || CountEntries(g_settings.dumpFolder) < kMaxDumpEntries) {
        WriteDumpFiles(report, record);
    }
    g_handling.store(false, std::memory_order_release);
    g_activeCrashes.fetch_sub(1, std::memory_order_acq_rel);
}

} // namespace

CrashRecord* AcquireCrashRecord()
{
    if (t_record == nullptr) {
        uint32_t index = g_recordsTaken.fetch_add(1, std::memory_order_acq_rel);
        if (index >= kRecordCount) {
            return nullptr;
        }
        t_record = &g_records[index];
    }
    return t_record;
}

const char* CrashExceptionName(uint32_t code, bool hasAccessKind, uint32_t accessKind)
{
    if (code == 0xC0000005u) {
        if (hasAccessKind && accessKind == 0) {
            return "access violation(read)";
        }
        if (hasAccessKind && accessKind == 1) {
            return "access violation(write)";
        }
        return "access violation";
    }
    for (const ExceptionText& entry : kExceptions) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return "unknown exception";
}

const char* CrashExceptionMessage(uint32_t code, bool hasAccessKind, uint32_t accessKind)
{
    if (code == 0xC0000005u) {
        if (!hasAccessKind) {
            return "unknown exception";
        }
        switch (accessKind) {
        case 0: return "スレッドが適切なアクセス権を持たない仮想アドレスに対して、読み取りを試みました。";
        case 1: return "スレッドが適切なアクセス権を持たない仮想アドレスに対して、書き込みを試みました。";
        case 8: return "ユーザーモードデータ実行防止（DEP）違反。";
        default: return "アクセス違反。";
        }
    }
    for (const ExceptionText& entry : kExceptions) {
        if (entry.code == code) {
            return entry.message;
        }
    }
    return "unknown exception";
}

Result InstallCrashHandler(const StartupOptions& options, const char* dumpFolder)
{
    if (options.exceptionsOff != 0) {
        g_settings.silent = true;
    }
    PrepareCrashSystemReport();
    if (dumpFolder != nullptr) {
        std::strncpy(g_settings.dumpFolder, dumpFolder, sizeof g_settings.dumpFolder - 1);
    } else {
        char folder[900] = {};
        host::GetExecutableFolder(folder, sizeof folder);
        host::SignalSafeText out(g_settings.dumpFolder, sizeof g_settings.dumpFolder);
        out.Text(folder).Text("DebugDump");
    }
    ReadEnvironment(g_settings.userName, sizeof g_settings.userName, "USER");
    ReadEnvironment(g_settings.jobName, sizeof g_settings.jobName, "JOB_NAME");
    ReadEnvironment(g_settings.buildNumber, sizeof g_settings.buildNumber, "BUILD_NUMBER");
    ReadEnvironment(g_settings.buildAddress, sizeof g_settings.buildAddress, "BUILD_URL");
    host::SignalSafeText lock(g_lockPath, sizeof g_lockPath);
    lock.Text(g_settings.dumpFolder).Text("/lock_");
    AppendTimeStamp(lock);
    lock.Text(".txt");
    host::InstallCrashSignals(OnCrash);
    return kResultOk;
}

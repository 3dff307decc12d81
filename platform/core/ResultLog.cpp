#include "platform/core/ResultLog.h"

#include "host/locale/TextConversion.h"
#include "host/sync/CriticalSection.h"
#include "platform/core/StringFormat.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

struct ResultLog::Slot {
    // Recursive: a truncation reported while this thread formats its line under the lock
    // comes back into Write on the same thread.
    mutable host::CriticalSection lock;
    std::map<uint32_t, ReportRecord> records;
    bool used = false;
};

namespace {

std::atomic<ResultLog*> g_resultLog{nullptr};
std::atomic<uint64_t> g_generationCounter{0};

// Which slot of which log the calling thread writes to. A new log has a new generation, so a
// thread's slot of an earlier log is never reused by mistake.
struct ThreadSlotRef {
    uint64_t generation = 0;
    uint32_t index = 0;
};
thread_local ThreadSlotRef t_slotRef;

const char* LevelWord(int32_t level)
{
    switch (level) {
    case kLevelInfo: return "info MAROV:";
    case kLevelWarning: return "warning MAROV:";
    default: return "error MAROV:";
    }
}

// Our own texts for the system error numbers the program tests for.
const char* SystemErrorText(uint32_t number)
{
    switch (number) {
    case 0: return "no failure";
    case 2: return "file not found";
    case 3: return "folder not found";
    case 5: return "access refused";
    case 8: return "out of memory";
    case 18: return "end of the listing";
    case 32: return "file held open elsewhere";
    case 87: return "invalid argument";
    case 183: return "already exists";
    case 996: return "overlapped transfer not finished";
    case 997: return "overlapped transfer under way";
    case 1455: return "commit limit reached";
    default: return nullptr;
    }
}

}  // namespace

uint32_t HashReportLine(const char* text)
{
    uint32_t hash = 0x811C9DC5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        hash *= 16777619u;
        hash ^= *p;
    }
    return hash;
}

bool ResultLogHost::ConvertLegacyText(char* out, size_t capacity, const char* text)
{
    return host::ConvertCodePageToUtf8(932, text, out, capacity) >= 0;
}

ResultLog::ResultLog(std::unique_ptr<ResultLogHost> host)
    : m_host(host ? std::move(host) : std::make_unique<ResultLogHost>()),
      m_slots(std::make_unique<Slot[]>(kSlotCount)),
      m_generation(g_generationCounter.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

ResultLog::~ResultLog() = default;

bool ResultLog::AttachCallingThread()
{
    return CallingThreadSlot(true) != nullptr;
}

ResultLog::Slot* ResultLog::CallingThreadSlot(bool attach)
{
    if (t_slotRef.generation == m_generation)
        return &m_slots[t_slotRef.index];
    if (!attach)
        return nullptr;
    const uint32_t index = m_host->NextThreadSlot(m_slotCounter);
    if (index >= kSlotCount)
        return nullptr;  // slots are never given back; later threads lose their reports
    t_slotRef.generation = m_generation;
    t_slotRef.index = index;
    Slot& slot = m_slots[index];
    std::lock_guard<host::CriticalSection> guard(slot.lock);
    slot.used = true;
    return &slot;
}

const ResultLog::Slot* ResultLog::CallingThreadSlot() const
{
    return t_slotRef.generation == m_generation ? &m_slots[t_slotRef.index] : nullptr;
}

void ResultLog::Write(const char* context, Result code, int32_t level, const char* detail)
{
    Slot* slot = CallingThreadSlot(true);
    if (slot == nullptr)
        return;

    ReportRecord record;
    record.context = context != nullptr ? context : "";
    record.levelWord = LevelWord(level);
    if (detail != nullptr)
        CopyString(record.detail, sizeof(record.detail), detail, sizeof(record.detail) - 1);
    record.code = code;

    m_host->BeforeReport(record);

    char message[kMessageSize];
    GetMessageText(record, message);

    bool recorded = false;
    {
        std::lock_guard<host::CriticalSection> guard(slot->lock);
        if (slot->records.size() < kRecordsPerSlot) {
            char line[kLineSize];
            // A cut line reports kResultTruncated on this thread: that report's own line is
            // short, so the recursion ends there.
            FormatString(line, sizeof(line), "%s: 0x%08x \"%s\" %s\n", record.context,
                         static_cast<uint32_t>(code), message, record.detail);
            const uint32_t hash = HashReportLine(line);
            if (slot->records.size() < kRecordsPerSlot)
                recorded = slot->records.emplace(hash, record).second;
        }
    }

    if (recorded)
        m_host->OnNewRecord(record, message);
    m_host->AfterReport(record, message);
}

void ResultLog::GetMessageText(const ReportRecord& record, char* out) const
{
    const uint32_t code = static_cast<uint32_t>(record.code);
    const uint32_t top = code >> 24;
    out[0] = 0;

    if (top == 0xA0) {
        const int number = static_cast<int>(code & 0xFFFFFF);
        // The GNU strerror_r may return a static text instead of filling the buffer.
        const char* text = strerror_r(number, out, kMessageSize);
        if (text != out)
            CopyString(out, kMessageSize, text, static_cast<size_t>(-1));
        return;
    }
    if (top == 0xA1 || top == 0x80) {
        // A system code of the 0x8007 family wraps a system error number.
        const char* text = nullptr;
        if (top == 0xA1)
            text = SystemErrorText(code & 0xFFFFFF);
        else if ((code & 0xFFFF0000u) == 0x80070000u)
            text = SystemErrorText(code & 0xFFFF);
        if (text != nullptr || top == 0xA1) {
            CopyString(out, kMessageSize, text != nullptr ? text : "no error.", static_cast<size_t>(-1));
            return;
        }
        // Other 0x80 codes have no system text here: they read like any other code below.
    }

    const char* text = nullptr;
    if (record.code >= 0) {
        text = "OK";
    } else if (top == 0x96) {
        const uint32_t module = (code >> 16) & 0xFF;
        const uint32_t index = code & 0xFFFF;
        if (module < kModuleCount && index < m_modules[module].count && m_modules[module].texts != nullptr)
            text = m_modules[module].texts[index];
        if (text == nullptr)
            text = "unknown errorcode.";
    } else {
        for (uint32_t t = 0; t < m_tableCount && text == nullptr; ++t) {
            for (uint32_t i = 0; i < m_tables[t].count; ++i) {
                if (m_tables[t].messages[i].code == record.code) {
                    text = m_tables[t].messages[i].text;
                    break;
                }
            }
            if (text != nullptr)
                break;
        }
        if (text == nullptr) {
            if (top == 0x80)
                text = "HRESULT errorcode.";
            else if (top == 0xC0)
                text = "Windows Media Foundation errorcode.";
            else
                text = "unknown errorcode.";
        }
    }
    CopyString(out, kMessageSize, text, static_cast<size_t>(-1));
}

void ResultLog::DumpAll(char* out) const
{
    std::memset(out, 0, kDumpSize);
    size_t length = 0;
    for (uint32_t s = 0; s < kSlotCount; ++s) {
        const Slot& slot = m_slots[s];
        for (const auto& entry : slot.records) {
            const ReportRecord& record = entry.second;
            char message[kMessageSize];
            GetMessageText(record, message);
            char line[kLineSize];
            FormatString(line, sizeof(line), "%s: %s 0x%08x \"%s\" %s\n", record.context,
                         record.levelWord, static_cast<uint32_t>(record.code), message, record.detail);
            size_t lineLength = 0;
            for (; line[lineLength] != 0; ++lineLength) {
                if (line[lineLength] == '\\')
                    line[lineLength] = '/';
            }
            // A line that does not fit is skipped; a later, shorter one may still go in.
            if (length + lineLength < kDumpSize) {
                std::memcpy(out + length, line, lineLength);
                length += lineLength;
                out[length] = 0;
            }
        }
    }
}

Result ResultLog::FirstResultOfCallingThread() const
{
    const Slot* slot = CallingThreadSlot();
    if (slot == nullptr)
        return 0;
    std::lock_guard<host::CriticalSection> guard(slot->lock);
    return slot->records.empty() ? 0 : slot->records.begin()->second.code;
}

Result ResultLog::FirstResultOfSlot(uint32_t index) const
{
    if (index >= kSlotCount)
        return 0;
    const Slot& slot = m_slots[index];
    std::lock_guard<host::CriticalSection> guard(slot.lock);
    return slot.records.empty() ? 0 : slot.records.begin()->second.code;
}

uint32_t ResultLog::RecordCountOfSlot(uint32_t index) const
{
    if (index >= kSlotCount)
        return 0;
    const Slot& slot = m_slots[index];
    std::lock_guard<host::CriticalSection> guard(slot.lock);
    return static_cast<uint32_t>(slot.records.size());
}

Result ResultLog::PickExitResult() const
{
    const Result mainResult = FirstResultOfSlot(0);
    if (mainResult < 0)
        return mainResult;
    for (uint32_t s = 0; s < kSlotCount; ++s) {
        if (RecordCountOfSlot(s) != 0)
            return FirstResultOfSlot(s);
    }
    return 0;
}

void ResultLog::SetModuleMessages(uint32_t module, const char* const* texts, uint32_t count)
{
    if (module >= kModuleCount)
        return;
    m_modules[module].texts = texts;
    m_modules[module].count = texts != nullptr ? count : 0;
}

bool ResultLog::RegisterMessageTable(const ResultMessage* messages, uint32_t count)
{
    if (messages == nullptr || m_tableCount >= kMaxMessageTables)
        return false;
    m_tables[m_tableCount++] = MessageTable{messages, count};
    return true;
}

ResultLog* GetResultLog()
{
    return g_resultLog.load(std::memory_order_acquire);
}

Result InitializeResultLogWithHost(std::unique_ptr<ResultLogHost> host)
{
    if (GetResultLog() != nullptr)
        return kResultLogCreateFailed;
    ResultLog* log = new (std::nothrow) ResultLog(std::move(host));
    if (log == nullptr)
        return kResultLogCreateFailed;
    g_resultLog.store(log, std::memory_order_release);
    if (GetResultLog() == nullptr)
        return kResultLogMissing;
    log->Host().OnAttach();
    if (!log->AttachCallingThread())
        return -1;
    return kResultOk;
}

Result InitializeResultLog()
{
    return InitializeResultLogWithHost(nullptr);
}

void DestroyResultLog()
{
    ResultLog* log = g_resultLog.exchange(nullptr, std::memory_order_acq_rel);
    delete log;
}

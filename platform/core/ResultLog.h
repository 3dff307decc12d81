#pragma once
// The result log: where ReportResult and its siblings record failures. One slot per thread
// (at most kSlotCount threads over the program's life), each a de-duplicated set of at most
// kRecordsPerSlot records ordered by the 32-bit hash of the record's formatted line. The log is
// read when the program ends (the first recorded code becomes the exit code) and when it
// crashes (DumpAll); its host sees every new record as it is made (the program's host prints
// them on stderr, StderrResultLogHost.h).
//
// Created by InitializeResultLog (Result.h) as the first start-up step, destroyed as the last
// shutdown step. Thread-safety: each thread writes only its own slot, under that slot's
// recursive lock (a truncation reported while formatting re-enters it on the same thread).
// DumpAll reads without locks and is meant for the crash handler only.
#include "platform/core/Result.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// One recorded report.
struct ReportRecord {
    const char* context = "";    // static text
    const char* levelWord = "";  // "info MAROV:", "warning MAROV:" or "error MAROV:"
    char reserved[256] = {};
    char detail[256] = {};
    Result code = 0;
};

// Creates and serves the log. The report hooks do nothing by default; they are where a
// console or file sink attaches. BeforeReport and AfterReport see every report; OnNewRecord
// sees only a report the log recorded (not a repeat of a recorded line, not past a full slot),
// so a sink that prints there prints a failure repeated every frame once.
class ResultLogHost {
public:
    virtual ~ResultLogHost() = default;
    virtual void OnAttach() {}
    virtual void BeforeReport(const ReportRecord&) {}
    virtual void OnNewRecord(const ReportRecord&, const char* /*messageText*/) {}
    virtual void AfterReport(const ReportRecord&, const char* /*messageText*/) {}
    // Converts a code page 932 text to UTF-8 (at most 2048 UTF-16 units on the way); false, with
    // `out` empty, when it cannot. Not used by the log itself.
    virtual bool ConvertLegacyText(char* out, size_t capacity, const char* text);
    // Hands out thread slot indices: returns the counter's previous value.
    virtual uint32_t NextThreadSlot(std::atomic<uint32_t>& counter)
    {
        return counter.fetch_add(1, std::memory_order_acq_rel);
    }
};

// A message text for one code of a registered message table.
struct ResultMessage {
    const char* text;
    Result code;
};

class ResultLog {
public:
    static constexpr uint32_t kSlotCount = 256;
    static constexpr uint32_t kRecordsPerSlot = 128;
    static constexpr size_t kLineSize = 1024;
    static constexpr size_t kMessageSize = 1024;
    static constexpr size_t kDumpSize = 4096;

    explicit ResultLog(std::unique_ptr<ResultLogHost> host);
    ~ResultLog();
    ResultLog(const ResultLog&) = delete;
    ResultLog& operator=(const ResultLog&) = delete;

    // Gives the calling thread a slot when it has none; false when no slot is free.
    bool AttachCallingThread();

    void Write(const char* context, Result code, int32_t level, const char* detail);

    // The message text of the record's code into `out` (kMessageSize bytes).
    void GetMessageText(const ReportRecord& record, char* out) const;

    // Every record of every slot, one line each, into `out` (kDumpSize bytes).
    void DumpAll(char* out) const;

    // Code of the first record (lowest hash) of the calling thread's slot; 0 when none.
    Result FirstResultOfCallingThread() const;
    // Code of the first record of slot `index`; 0 when the slot is unused or empty.
    Result FirstResultOfSlot(uint32_t index) const;
    uint32_t RecordCountOfSlot(uint32_t index) const;

    // The result that ends the program: the first record of slot 0 (the main thread's) when it
    // is a failure, otherwise the first record of the first non-empty slot, 0 when all are empty.
    Result PickExitResult() const;

    // Message texts: per module (0x96MM...) an array indexed by nnnn, and tables for other codes.
    // The arrays must outlive the log.
    void SetModuleMessages(uint32_t module, const char* const* texts, uint32_t count);
    bool RegisterMessageTable(const ResultMessage* messages, uint32_t count);

    ResultLogHost& Host() { return *m_host; }

private:
    struct Slot;
    struct ModuleTable {
        const char* const* texts = nullptr;
        uint32_t count = 0;
    };
    struct MessageTable {
        const ResultMessage* messages;
        uint32_t count;
    };
    static constexpr uint32_t kModuleCount = 255;
    static constexpr uint32_t kMaxMessageTables = 32;

    Slot* CallingThreadSlot(bool attach);
    const Slot* CallingThreadSlot() const;

    std::unique_ptr<ResultLogHost> m_host;
    std::unique_ptr<Slot[]> m_slots;
    std::atomic<uint32_t> m_slotCounter{0};
    uint64_t m_generation;
    ModuleTable m_modules[kModuleCount];
    MessageTable m_tables[kMaxMessageTables] = {};
    uint32_t m_tableCount = 0;
};

// The log while it exists, else null.
ResultLog* GetResultLog();

// As InitializeResultLog, with a host of the caller's (tests, sinks).
Result InitializeResultLogWithHost(std::unique_ptr<ResultLogHost> host);

// 32-bit FNV-1 (multiply, then exclusive-or) of a zero-terminated text.
uint32_t HashReportLine(const char* text);

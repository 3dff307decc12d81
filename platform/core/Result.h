#pragma once
// Result codes: the 32-bit signed values that almost every operation returns.
// 0 and any non-negative value mean success; a negative value is a failure.
// The system's own codes are 0x96MMnnnn (MM the module, nnnn the code within it);
// 0xA0000000 | e is C run-time error e, 0xA1000000 | e system error number e.
//
// Reports go to the result log (ResultLog.h): one bounded, de-duplicated set of records per
// thread. Every report function returns its code so that a caller reports and returns in
// one statement. Before the log exists and after it is gone, they only return the code.
#include <cstdint>

using Result = int32_t;

constexpr Result kResultOk = 0;

// Builds a code from its unsigned hexadecimal spelling: ResultCode(0x96040007).
constexpr Result ResultCode(uint32_t value) noexcept { return static_cast<Result>(value); }
constexpr bool Succeeded(Result code) noexcept { return code >= 0; }
constexpr bool Failed(Result code) noexcept { return code < 0; }

// Report levels: 0 info, 1 warning, 2 error (any other value counts as error).
constexpr int32_t kLevelInfo = 0;
constexpr int32_t kLevelWarning = 1;
constexpr int32_t kLevelError = 2;

// Codes of the platform modules (00 strings, 02 threads and system objects, 04 application).
constexpr Result kResultLogCreateFailed = ResultCode(0x96000000);   // or another platform object
constexpr Result kResultLogMissing = ResultCode(0x96000001);
constexpr Result kResultTruncated = ResultCode(0x96000006);         // text or copy did not fit
constexpr Result kResultSystemObjectExists = ResultCode(0x96020000); // or could not be allocated
constexpr Result kResultThreadStartFailed = ResultCode(0x96020003);
constexpr Result kResultJobPoolsFailed = ResultCode(0x96040002);
constexpr Result kResultInputSystemFailed = ResultCode(0x96040003);
constexpr Result kResultGpuDeviceFailed = ResultCode(0x96040004);
constexpr Result kResultApplicationNotReady = ResultCode(0x96040006);
constexpr Result kResultSceneNodePoolFailed = ResultCode(0x96040007);
constexpr Result kResultStorePageUnavailable = ResultCode(0x96040017);
constexpr Result kResultCountedObjectDestroyed = ResultCode(0x96030008);

// The system error number that is not a failure: the end of a listing.
constexpr uint32_t kSystemErrorNoMoreFiles = 18;

// Records the report in the calling thread's slot of the result log (when the log exists)
// and returns `code` unchanged, so that a caller reports and returns in one statement.
Result ReportResult(const char* context, const void* reserved, Result code, int32_t level);

// As ReportResult, with a detail text formatted from `format` (cut at 1023 characters; a cut
// is reported as kResultTruncated first). A null format is ReportResult.
Result ReportResultFormat(const char* context, const void* reserved, Result code, int32_t level,
                          const char* format, ...) __attribute__((format(printf, 5, 6)));

// Reports C run-time error `error` as 0xA0000000 | error at error level and returns that code.
Result ReportCrtError(int32_t error);

// Reports system error number `error` as 0xA1000000 | error at error level and returns that
// code; kSystemErrorNoMoreFiles is returned as it is, without a report.
Result ReportSystemError(uint32_t error);

// The code of the first record (lowest line hash) of the calling thread's slot; 0 when there
// is no log, no slot or no record.
Result GetFirstRecordedResult();

// Creates the result log and gives the calling thread slot 0. 0x96000000 when the log
// exists already or cannot be created, -1 when no slot is free.
Result InitializeResultLog();

// Destroys the result log; reports made afterwards only return their codes.
void DestroyResultLog();

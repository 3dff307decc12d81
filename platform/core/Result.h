#pragma once
// Result codes: the 32-bit signed values that almost every operation returns.
// 0 and any non-negative value mean success; a negative value is a failure.
// The system's own codes are 0x96MMnnnn (MM the module, nnnn the code within it).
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

// Records the report in the calling thread's slot of the result log (when the log exists)
// and returns `code` unchanged, so that a caller reports and returns in one statement.
Result ReportResult(const char* context, const void* reserved, Result code, int32_t level);

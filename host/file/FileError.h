#pragma once
// The error numbers that file callers test for, in the numbering the system's code expects
// (the desktop platform's), and the calling thread's last error.
#include <cstdint>

namespace host {

constexpr uint32_t kErrorNone = 0;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorTooManyOpenFiles = 4;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorNoMoreFiles = 18;
constexpr uint32_t kErrorWriteFault = 29;
constexpr uint32_t kErrorReadFault = 30;
constexpr uint32_t kErrorGeneralFailure = 31;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorHandleEof = 38;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorDirNotEmpty = 145;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorFilenameTooLong = 206;
constexpr uint32_t kErrorIoIncomplete = 996;
constexpr uint32_t kErrorIoPending = 997;
constexpr uint32_t kErrorCommitmentLimit = 1455;

// Maps an errno value onto the numbering above (unknown values become kErrorGeneralFailure).
uint32_t ErrorFromErrno(int err) noexcept;

// The calling thread's last file error, set by every failing host file call.
uint32_t GetLastFileError() noexcept;
void SetLastFileError(uint32_t error) noexcept;

}  // namespace host

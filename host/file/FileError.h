#pragma once
// The calling thread's last file error, and the mapping of errno onto the host error numbers
// (host/error/ErrorNumbers.h) that file callers test for.
#include <cstdint>

#include "host/error/ErrorNumbers.h"

namespace host {

// Maps an errno value onto the host numbering (unknown values become kErrorGeneralFailure).
uint32_t ErrorFromErrno(int err) noexcept;

// The calling thread's last file error, set by every failing host file call.
uint32_t GetLastFileError() noexcept;
void SetLastFileError(uint32_t error) noexcept;

}  // namespace host

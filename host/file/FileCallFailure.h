#pragma once
// How a host file call fails: it sets the calling thread's last file error and returns false, so
// that a failing path reads `return Fail(kErrorInvalidParameter);`. Included by the file
// library's .cpp files only.
#include <cstdint>

#include "host/file/FileError.h"

namespace host {

inline bool Fail(uint32_t error)
{
    SetLastFileError(error);
    return false;
}

}  // namespace host

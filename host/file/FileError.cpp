#include "host/file/FileError.h"

#include <cerrno>

namespace host {

namespace {
thread_local uint32_t t_lastError = kErrorNone;
}

uint32_t ErrorFromErrno(int err) noexcept
{
    switch (err) {
    case 0: return kErrorNone;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOMEM: return kErrorCommitmentLimit;
    case EEXIST: return kErrorAlreadyExists;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case EINVAL: return kErrorInvalidParameter;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EIO: return kErrorReadFault;
    default: return kErrorGeneralFailure;
    }
}

uint32_t GetLastFileError() noexcept { return t_lastError; }
void SetLastFileError(uint32_t error) noexcept { t_lastError = error; }

}  // namespace host

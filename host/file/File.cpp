#include "host/file/File.h"

#include "host/file/FileCallFailure.h"
#include "host/file/FileError.h"
#include "host/file/FileFaults.h"
#include "host/file/FileShareTable.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

FileHandle OpenFile(const char* path, uint32_t access, uint32_t share, FileCreation creation,
                    uint32_t flags)
{
    if (path == nullptr || path[0] == '\0' || (access & kAccessReadWrite) == 0) {
        SetLastFileError(path == nullptr || path[0] == '\0' ? kErrorPathNotFound
                                                            : kErrorInvalidParameter);
        return kInvalidFile;
    }
    int oflags = O_CLOEXEC;
    if ((access & kAccessReadWrite) == kAccessReadWrite) oflags |= O_RDWR;
    else if (access & kAccessWrite) oflags |= O_WRONLY;
    else oflags |= O_RDONLY;
    switch (creation) {
    case FileCreation::CreateNew: oflags |= O_CREAT | O_EXCL; break;
    case FileCreation::CreateAlways: oflags |= O_CREAT | O_TRUNC; break;
    case FileCreation::OpenExisting: break;
    case FileCreation::OpenAlways: oflags |= O_CREAT; break;
    case FileCreation::TruncateExisting: oflags |= O_TRUNC; break;
    }
    if ((oflags & O_TRUNC) && !(access & kAccessWrite)) {
        SetLastFileError(kErrorInvalidParameter);
        return kInvalidFile;
    }
    if (flags & kFileWriteThrough) oflags |= O_DSYNC;

    // Truncation must not happen before the share check has passed: open without O_TRUNC,
    // register, then truncate.
    const bool truncate = (oflags & O_TRUNC) != 0;
    oflags &= ~O_TRUNC;
    const mode_t mode = (flags & kFileReadOnlyAttribute) ? 0444 : 0666;
    // Opened without blocking: a FIFO in place of a file would otherwise hold the caller in
    // open() until a writer came. Only regular files are files here; a FIFO, device, socket or
    // directory is refused as access denied. Reads and writes block as usual afterwards.
    int fd;
    do {
        fd = ::open(path, oflags | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetLastFileError(ErrorFromPathErrno(errno, path));
        return kInvalidFile;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        SetLastFileError(kErrorAccessDenied);
        return kInvalidFile;
    }
    if (!FileShareTable::Instance().Register(fd, st.st_dev, st.st_ino, access, share)) {
        ::close(fd);
        SetLastFileError(kErrorSharingViolation);
        return kInvalidFile;
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const uint32_t error = ErrorFromErrno(errno);
        FileShareTable::Instance().Unregister(fd);
        ::close(fd);
        SetLastFileError(error);
        return kInvalidFile;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    if (flags & kFileSequential) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (flags & kFileRandomAccess) ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
#endif
    SetLastFileError(kErrorNone);
    return fd;
}

bool CloseFile(FileHandle file)
{
    if (file < 0) return Fail(kErrorInvalidHandle);
    FileShareTable::Instance().Unregister(file);
    if (::close(file) != 0 && errno != EINTR) return Fail(ErrorFromErrno(errno));
    return true;
}

bool ReadFileAt(FileHandle file, void* buffer, size_t size, uint64_t offset, size_t* bytesRead)
{
    if (bytesRead) *bytesRead = 0;
    if (file < 0) return Fail(kErrorInvalidHandle);
    if (buffer == nullptr && size != 0) return Fail(kErrorInvalidParameter);
    size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < size) {
        const ssize_t got = ::pread(file, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            if (bytesRead) *bytesRead = done;
            return Fail(errno == EISDIR ? kErrorAccessDenied : ErrorFromErrno(errno));
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    if (bytesRead) *bytesRead = done;
    return true;
}

bool WriteFileAt(FileHandle file, const void* data, size_t size, uint64_t offset,
                 size_t* bytesWritten)
{
    if (bytesWritten) *bytesWritten = 0;
    if (file < 0) return Fail(kErrorInvalidHandle);
    if (data == nullptr && size != 0) return Fail(kErrorInvalidParameter);
    size_t done = 0;
    const auto* in = static_cast<const unsigned char*>(data);
    uint32_t fault = kErrorNone;
    const bool faulted = TakeFileFault(FileFaultPoint::Write, &fault);
    const size_t end = faulted ? size / 2 : size;
    while (done < end) {
        const ssize_t put = ::pwrite(file, in + done, end - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            if (bytesWritten) *bytesWritten = done;
            return Fail(errno == EBADF ? kErrorAccessDenied : ErrorFromErrno(errno));
        }
        if (put == 0) {
            if (bytesWritten) *bytesWritten = done;
            return Fail(kErrorDiskFull);
        }
        done += static_cast<size_t>(put);
    }
    if (bytesWritten) *bytesWritten = done;
    if (faulted) return Fail(fault);
    return true;
}

bool GetFileSizeOf(FileHandle file, uint64_t* size)
{
    struct stat st {};
    if (file < 0) return Fail(kErrorInvalidHandle);
    if (::fstat(file, &st) != 0) return Fail(ErrorFromErrno(errno));
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool SetFileSizeOf(FileHandle file, uint64_t size)
{
    if (file < 0) return Fail(kErrorInvalidHandle);
    if (::ftruncate(file, static_cast<off_t>(size)) != 0) return Fail(ErrorFromErrno(errno));
    return true;
}

bool FlushFile(FileHandle file)
{
    if (file < 0) return Fail(kErrorInvalidHandle);
    if (uint32_t fault = kErrorNone; TakeFileFault(FileFaultPoint::Flush, &fault)) return Fail(fault);
    if (::fsync(file) != 0) return Fail(ErrorFromErrno(errno));
    return true;
}

bool GetFileWriteTimeOf(FileHandle file, int64_t* seconds)
{
    struct stat st {};
    if (file < 0) return Fail(kErrorInvalidHandle);
    if (::fstat(file, &st) != 0) return Fail(ErrorFromErrno(errno));
    if (seconds) *seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    return true;
}

}  // namespace host

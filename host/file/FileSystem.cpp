#include "host/file/FileSystem.h"

#include "host/file/File.h"
#include "host/file/FileCallFailure.h"
#include "host/file/FileError.h"
#include "host/file/FileFaults.h"
#include "host/file/FileShareTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace host {

namespace {

bool BadPath(const char* path) { return path == nullptr || path[0] == '\0'; }

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

uint32_t GetPathAttributes(const char* path)
{
    struct stat st {};
    if (BadPath(path)) {
        SetLastFileError(kErrorPathNotFound);
        return kInvalidAttributes;
    }
    if (::stat(path, &st) != 0) {
        SetLastFileError(ErrorFromPathErrno(errno, path));
        return kInvalidAttributes;
    }
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= kAttributeDirectory;
    if (!(st.st_mode & S_IWUSR)) attributes |= kAttributeReadOnly;
    const char* name = BaseName(path);
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= kAttributeHidden;
    if (attributes == 0) attributes = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeNormal;
    return attributes;
}

bool SetPathAttributes(const char* path, uint32_t attributes)
{
    struct stat st {};
    if (BadPath(path)) return Fail(kErrorPathNotFound);
    if (::stat(path, &st) != 0) return Fail(ErrorFromPathErrno(errno, path));
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttributeReadOnly) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    if (::chmod(path, mode) != 0) return Fail(ErrorFromErrno(errno));
    return true;
}

bool MovePath(const char* from, const char* to, bool replace)
{
    if (BadPath(from) || BadPath(to)) return Fail(kErrorPathNotFound);
    struct stat st {};
    if (::lstat(from, &st) != 0) return Fail(ErrorFromPathErrno(errno, from));
    if (!replace) {
        // renameat2(RENAME_NOREPLACE) is not available on every file system: check first.
        if (::lstat(to, &st) == 0) return Fail(kErrorAlreadyExists);
    }
    if (uint32_t fault = kErrorNone; TakeFileFault(FileFaultPoint::Move, &fault)) return Fail(fault);
    if (::rename(from, to) != 0) {
        const int err = errno;
        return Fail(err == ENOENT ? ErrorFromPathErrno(err, to) : ErrorFromErrno(err));
    }
    return true;
}

bool CopyPath(const char* from, const char* to, bool failIfExists)
{
    if (BadPath(from) || BadPath(to)) return Fail(kErrorPathNotFound);
    if (uint32_t fault = kErrorNone; TakeFileFault(FileFaultPoint::Copy, &fault)) return Fail(fault);
    const FileHandle in = OpenFile(from, kAccessRead, kShareRead | kShareWrite, FileCreation::OpenExisting,
                                   kFileSequential);
    if (in == kInvalidFile) return false;
    const FileHandle out = OpenFile(to, kAccessWrite, kShareNone,
                                    failIfExists ? FileCreation::CreateNew : FileCreation::CreateAlways,
                                    kFileFlagNone);
    if (out == kInvalidFile) {
        const uint32_t error = GetLastFileError() == kErrorAlreadyExists ? kErrorFileExists
                                                                         : GetLastFileError();
        CloseFile(in);
        return Fail(error);
    }
    static constexpr size_t kBlock = 1u << 20;
    std::string buffer(kBlock, '\0');
    uint64_t offset = 0;
    bool ok = true;
    for (;;) {
        size_t got = 0;
        if (!ReadFileAt(in, buffer.data(), kBlock, offset, &got)) { ok = false; break; }
        if (got == 0) break;
        if (!WriteFileAt(out, buffer.data(), got, offset, nullptr)) { ok = false; break; }
        offset += got;
    }
    const uint32_t error = GetLastFileError();
    struct stat st {};
    if (ok && ::fstat(in, &st) == 0) ::fchmod(out, st.st_mode & 07777);
    CloseFile(in);
    CloseFile(out);
    if (!ok) {
        ::unlink(to);
        return Fail(error);
    }
    return true;
}

bool DeletePath(const char* path)
{
    if (BadPath(path)) return Fail(kErrorPathNotFound);
    struct stat st {};
    if (::lstat(path, &st) != 0) return Fail(ErrorFromPathErrno(errno, path));
    if (S_ISDIR(st.st_mode)) return Fail(kErrorAccessDenied);
    if (!FileShareTable::Instance().MayDelete(st.st_dev, st.st_ino)) return Fail(kErrorAccessDenied);
    if (::unlink(path) != 0) return Fail(ErrorFromErrno(errno));
    return true;
}

bool CreateFolder(const char* path)
{
    if (BadPath(path)) return Fail(kErrorPathNotFound);
    if (::mkdir(path, 0777) != 0) {
        const int err = errno;
        return Fail(err == ENOENT ? kErrorPathNotFound : ErrorFromErrno(err));
    }
    return true;
}

bool RemoveFolder(const char* path)
{
    if (BadPath(path)) return Fail(kErrorPathNotFound);
    if (::rmdir(path) != 0) return Fail(ErrorFromPathErrno(errno, path));
    return true;
}

bool GetFreeSpace(const char* path, FreeSpace* out)
{
    if (BadPath(path) || out == nullptr) return Fail(kErrorInvalidParameter);
    struct statvfs vfs {};
    if (::statvfs(path, &vfs) != 0) return Fail(ErrorFromPathErrno(errno, path));
    out->availableToCaller = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    out->free = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    out->total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    return true;
}

bool GetDriveKind(const char* path, DriveKind* out)
{
    if (BadPath(path) || out == nullptr) return Fail(kErrorInvalidParameter);
    *out = DriveKind{};
    struct stat st {};
    if (::stat(path, &st) != 0) return Fail(ErrorFromPathErrno(errno, path));
    // /sys/dev/block/M:m links to the device; a partition's queue/ lives in its parent.
    char link[256];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(st.st_dev), minor(st.st_dev));
    char target[512];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return Fail(kErrorGeneralFailure);
    target[n] = '\0';
    std::string device = std::string("/sys/dev/block/") + target;
    out->nvme = std::strstr(target, "/nvme") != nullptr;
    for (int up = 0; up < 2; ++up) {
        const std::string file = device + "/queue/rotational";
        if (FILE* f = std::fopen(file.c_str(), "r")) {
            int rotational = -1;
            if (std::fscanf(f, "%d", &rotational) == 1) out->seekPenalty = rotational != 0 ? 1 : 0;
            std::fclose(f);
            return true;
        }
        device += "/..";
    }
    return Fail(kErrorGeneralFailure);
}

}  // namespace host

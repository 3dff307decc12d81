#pragma once
// Files on UTF-8 paths: open with access, share and creation modes, positional reads and
// writes, size, flush. Failures return false (or kInvalidFile) and leave the reason in
// GetLastFileError() in the numbering of FileError.h.
//
// Share modes are honoured between the handles of this process: a second open whose access
// the first open's share mode does not grant fails with kErrorSharingViolation, and deleting
// a file that is open without kShareDelete fails with kErrorAccessDenied. Other processes are
// not constrained (the host file system has no mandatory locks).
//
// All calls are thread-safe; one handle may be read from several threads at once because
// every read and write is positional.
#include <cstddef>
#include <cstdint>

namespace host {

using FileHandle = int;
constexpr FileHandle kInvalidFile = -1;

enum FileAccess : uint32_t {
    kAccessRead = 1,
    kAccessWrite = 2,
    kAccessReadWrite = 3,
};

enum FileShare : uint32_t {
    kShareNone = 0,
    kShareRead = 1,
    kShareWrite = 2,
    kShareDelete = 4,
};

enum class FileCreation : uint32_t {
    CreateNew,         // fails with kErrorFileExists when present
    CreateAlways,      // creates or truncates
    OpenExisting,      // fails with kErrorFileNotFound when missing
    OpenAlways,        // opens or creates
    TruncateExisting,  // opens and truncates; fails when missing
};

enum FileFlags : uint32_t {
    kFileFlagNone = 0,
    kFileWriteThrough = 1,  // every write reaches the disk before it returns (O_DSYNC)
    kFileSequential = 2,    // read-ahead hint
    kFileRandomAccess = 4,  // no read-ahead
    kFileOverlapped = 8,    // the handle may be used with AsyncFile requests
    kFileReadOnlyAttribute = 16,  // a created file gets the read-only attribute
};

FileHandle OpenFile(const char* path, uint32_t access, uint32_t share, FileCreation creation,
                    uint32_t flags);
bool CloseFile(FileHandle file);

// Reads up to `size` bytes at `offset`; `*bytesRead` is less than size only at the end of the
// file. A read that starts at or beyond the end reads 0 bytes and succeeds.
bool ReadFileAt(FileHandle file, void* buffer, size_t size, uint64_t offset, size_t* bytesRead);
// Writes all `size` bytes at `offset` (kErrorDiskFull when the disk fills).
bool WriteFileAt(FileHandle file, const void* data, size_t size, uint64_t offset,
                 size_t* bytesWritten);
bool GetFileSizeOf(FileHandle file, uint64_t* size);
bool SetFileSizeOf(FileHandle file, uint64_t size);
bool FlushFile(FileHandle file);
// Last write time as seconds since 1970.
bool GetFileWriteTimeOf(FileHandle file, int64_t* seconds);

}  // namespace host

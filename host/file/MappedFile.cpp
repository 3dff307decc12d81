#include "host/file/MappedFile.h"

#include "host/file/FileError.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

bool MapFileView(FileHandle file, uint64_t size, FileView* view)
{
    if (view == nullptr || file == kInvalidFile || size == 0) {
        SetLastFileError(kErrorInvalidParameter);
        return false;
    }
    struct stat status {};
    if (fstat(file, &status) != 0) {
        SetLastFileError(ErrorFromErrno(errno));
        return false;
    }
    if (static_cast<uint64_t>(status.st_size) < size && ftruncate(file, static_cast<off_t>(size)) != 0) {
        SetLastFileError(ErrorFromErrno(errno));
        return false;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (data == MAP_FAILED) {
        SetLastFileError(ErrorFromErrno(errno));
        return false;
    }
    view->data = static_cast<uint8_t*>(data);
    view->size = size;
    return true;
}

bool FlushFileView(const FileView& view)
{
    if (view.data == nullptr)
        return true;
    if (msync(view.data, view.size, MS_SYNC) != 0) {
        SetLastFileError(ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool UnmapFileView(FileView* view)
{
    if (view == nullptr || view->data == nullptr)
        return true;
    const bool ok = munmap(view->data, view->size) == 0;
    if (!ok)
        SetLastFileError(ErrorFromErrno(errno));
    view->data = nullptr;
    view->size = 0;
    return ok;
}

}  // namespace host

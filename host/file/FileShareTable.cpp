#include "host/file/FileShareTable.h"

#include "host/file/File.h"
#include "host/file/FileError.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace host {

uint32_t ErrorFromPathErrno(int err, const char* path)
{
    if (err != ENOENT || path == nullptr) return ErrorFromErrno(err);
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return kErrorFileNotFound;
    folder.resize(slash == 0 ? 1 : slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kErrorPathNotFound;
    return kErrorFileNotFound;
}

FileShareTable& FileShareTable::Instance()
{
    static FileShareTable table;
    return table;
}

bool FileShareTable::Register(int fd, dev_t device, ino_t inode, uint32_t access, uint32_t share)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& [otherFd, e] : m_entries) {
        if (e.device != device || e.inode != inode) continue;
        if ((access & kAccessRead) && !(e.share & kShareRead)) return false;
        if ((access & kAccessWrite) && !(e.share & kShareWrite)) return false;
        if ((e.access & kAccessRead) && !(share & kShareRead)) return false;
        if ((e.access & kAccessWrite) && !(share & kShareWrite)) return false;
    }
    m_entries[fd] = Entry{device, inode, access, share};
    return true;
}

void FileShareTable::Unregister(int fd)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.erase(fd);
}

bool FileShareTable::MayDelete(dev_t device, ino_t inode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& [fd, e] : m_entries) {
        if (e.device == device && e.inode == inode && !(e.share & kShareDelete)) return false;
    }
    return true;
}

}  // namespace host

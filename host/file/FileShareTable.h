#pragma once
// Process-wide table of open file handles by device and inode with the access each handle
// uses and the sharing it grants, so that opens and deletes can refuse what the share modes
// of the handles already open forbid. Internal to host/file.
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <sys/types.h>

namespace host {

// errno of a failed path operation, told apart into file-not-found and path-not-found by
// whether the path's folder exists.
uint32_t ErrorFromPathErrno(int err, const char* path);

class FileShareTable {
public:
    static FileShareTable& Instance();

    // False when an open handle of the same file forbids this access or this share mode
    // forbids an access an open handle uses.
    bool Register(int fd, dev_t device, ino_t inode, uint32_t access, uint32_t share);
    void Unregister(int fd);
    // False when some open handle of the file does not grant deletion.
    bool MayDelete(dev_t device, ino_t inode);

private:
    struct Entry {
        dev_t device;
        ino_t inode;
        uint32_t access;
        uint32_t share;
    };
    std::mutex m_lock;
    std::unordered_map<int, Entry> m_entries;
};

}  // namespace host

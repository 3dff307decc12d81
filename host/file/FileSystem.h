#pragma once
// Whole-path operations on UTF-8 paths: attributes, move, copy, delete, folders, listing,
// free space and drive kind. Failures return false and set GetLastFileError().
#include <cstdint>

namespace host {

constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeNormal = 0x80;

// kInvalidAttributes when the path does not exist. Names starting with '.' read as hidden.
uint32_t GetPathAttributes(const char* path);
// Only the read-only bit has an effect here: it clears or restores the owner's write permission.
bool SetPathAttributes(const char* path, uint32_t attributes);

// Moves or renames a file or folder. Without `replace`, an existing target fails with
// kErrorAlreadyExists. Atomic when both paths are on one file system.
bool MovePath(const char* from, const char* to, bool replace);
// Copies a file's bytes and permissions; with `failIfExists` an existing target is refused.
bool CopyPath(const char* from, const char* to, bool failIfExists);
bool DeletePath(const char* path);  // files only; a folder gives kErrorAccessDenied
bool CreateFolder(const char* path);  // kErrorAlreadyExists when present
bool RemoveFolder(const char* path);

struct FreeSpace {
    uint64_t availableToCaller = 0;
    uint64_t total = 0;
    uint64_t free = 0;
};
bool GetFreeSpace(const char* path, FreeSpace* out);

// Whether the device that holds `path` has a seek penalty (a rotating disk) and whether it is
// an NVMe device, from sysfs. Unknown answers leave the out values at -1 / false.
struct DriveKind {
    int seekPenalty = -1;  // -1 unknown, 0 no, 1 yes
    bool nvme = false;
};
bool GetDriveKind(const char* path, DriveKind* out);

}  // namespace host

#include "host/file/Directory.h"

#include "host/file/FileError.h"
#include "host/file/FileShareTable.h"
#include "host/file/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace host {

struct FindState {
    DIR* dir = nullptr;
    std::string folder;   // with a trailing '/'
    std::string pattern;  // last component
};

namespace {

bool Match(const char* p, const char* n)
{
    while (*p) {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (*p == '\0') return true;
            for (; *n; ++n)
                if (Match(p, n)) return true;
            return Match(p, n);
        }
        if (*n == '\0') return false;
        if (*p != '?' && *p != *n) return false;
        ++p;
        ++n;
    }
    return *n == '\0';
}

bool ReadNext(FindState* state, FindEntry* entry)
{
    for (;;) {
        errno = 0;
        dirent* d = ::readdir(state->dir);
        if (d == nullptr) {
            SetLastFileError(errno != 0 ? ErrorFromErrno(errno) : kErrorNoMoreFiles);
            return false;
        }
        if (!MatchesPattern(state->pattern.c_str(), d->d_name)) continue;
        const std::string full = state->folder + d->d_name;
        struct stat st {};
        if (::stat(full.c_str(), &st) != 0) continue;  // vanished or a dangling link
        const size_t length = ::strnlen(d->d_name, sizeof entry->name - 1);  // longer names are cut
        std::memcpy(entry->name, d->d_name, length);
        entry->name[length] = '\0';
        entry->attributes = GetPathAttributes(full.c_str());
        entry->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        return true;
    }
}

}  // namespace

bool MatchesPattern(const char* pattern, const char* name)
{
    if (pattern == nullptr || name == nullptr) return false;
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
    return Match(pattern, name);
}

FindHandle FindFirst(const char* pattern, FindEntry* entry)
{
    if (pattern == nullptr || pattern[0] == '\0' || entry == nullptr) {
        SetLastFileError(kErrorPathNotFound);
        return nullptr;
    }
    auto* state = new FindState;
    const char* slash = std::strrchr(pattern, '/');
    if (slash) {
        state->folder.assign(pattern, static_cast<size_t>(slash - pattern) + 1);
        state->pattern = slash + 1;
    } else {
        state->folder = "./";
        state->pattern = pattern;
    }
    state->dir = ::opendir(state->folder.c_str());
    if (state->dir == nullptr) {
        const int err = errno;
        delete state;
        SetLastFileError(err == ENOENT || err == ENOTDIR ? kErrorPathNotFound : ErrorFromErrno(err));
        return nullptr;
    }
    if (!ReadNext(state, entry)) {
        const uint32_t error = GetLastFileError();
        ::closedir(state->dir);
        delete state;
        SetLastFileError(error == kErrorNoMoreFiles ? kErrorFileNotFound : error);
        return nullptr;
    }
    return state;
}

bool FindNext(FindHandle find, FindEntry* entry)
{
    if (find == nullptr || entry == nullptr) {
        SetLastFileError(kErrorInvalidHandle);
        return false;
    }
    return ReadNext(find, entry);
}

bool FindClose(FindHandle find)
{
    if (find == nullptr) {
        SetLastFileError(kErrorInvalidHandle);
        return false;
    }
    ::closedir(find->dir);
    delete find;
    return true;
}

}  // namespace host

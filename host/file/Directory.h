#pragma once
// One-folder listing by pattern: "folder/*.*" lists everything in folder; '*' and '?' match in
// the last component only, and "*.*" also matches names without a dot. "." and ".." are
// listed like the desktop platform lists them, so callers skip them.
#include <cstdint>

namespace host {

struct FindEntry {
    char name[256];
    uint32_t attributes;  // kAttribute* of FileSystem.h
    uint64_t size;
};

struct FindState;
using FindHandle = FindState*;

// Null when the folder cannot be opened or nothing matches (kErrorFileNotFound).
FindHandle FindFirst(const char* pattern, FindEntry* entry);
// False at the end (kErrorNoMoreFiles) or on failure.
bool FindNext(FindHandle find, FindEntry* entry);
bool FindClose(FindHandle find);

// Wildcard match of one name ('*' any run, '?' one character; "*.*" matches every name).
bool MatchesPattern(const char* pattern, const char* name);

}  // namespace host

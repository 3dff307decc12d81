#pragma once
// Magic dependencies: the character rows a resource needs loaded with it. Each resource that has
// any is paired with a small dependency file of the same folder and name and the extension
// "dep" (all of them live in the dependency pack the magic manager keeps loaded). Entity
// creation reads the list of a resource's dependency file and acquires the character resource
// sets it names.
//
// Dependency file (little-endian): int32 header (negative: no list), uint32 entry count, then
// 12-byte entries {word, int32 offset of the entry's record from the entry's start, word}; a
// record is {uint32 kind, uint32 row id}. Kind 1 names a row of origin kind 3, kind 2 a
// character row (origin kind 1); other kinds are skipped. The file comes from content: every
// read is checked against its size, and a damaged file gives no keys and a result code.
// Any thread for the parser; ReadDependencyList on the main thread (it asks the resource cache).
#include <cstddef>
#include <cstdint>

#include "platform/core/Result.h"

class ResourcePath;

// The file's entry table runs past its end, or an entry's record lies outside the file.
constexpr Result kResultDependencyFileDamaged = ResultCode(0x9608000f);
// The file is shorter than its eight header bytes.
constexpr Result kResultDependencyFileShort = ResultCode(0x9608000d);

struct DependencyList {
    static constexpr uint32_t kMaxKeys = 32;
    uint32_t count = 0;
    uint32_t keys[kMaxKeys] = {};  // entity origin ids: kind byte and row id
};

// The dependency file of a resource path: "<folder>/<name>.dep" (a path without folder gives
// "/<name>.dep"). 0x96000006 (and an empty path) when it does not fit in 256 bytes, 0x96000002
// for a null or empty path.
Result MakeDependencyPath(ResourcePath& out, const char* resourcePath);

// Appends the keys of a dependency file's entries, in order, while the list has room (later
// keys are dropped). A negative header appends nothing. A damaged file leaves the list as it was.
Result ParseDependencyFile(const uint8_t* bytes, uint64_t size, DependencyList* list);

// The dependency list of a resource path: its dependency file from the resource cache (already
// resident, its pack being loaded), parsed into the list. A missing file (or no cache) leaves
// the list unchanged and succeeds; a damaged one is reported and leaves it unchanged.
Result ReadDependencyList(const char* resourcePath, DependencyList* list);

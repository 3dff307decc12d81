#pragma once
// Memory-mapped views of open files: the file's bytes read and written in place. A view of a
// size beyond the file's end grows the file first (with zeros), so the whole view is backed.
// Several views of one file may exist at once and see the same bytes; a file is never shrunk
// here, so an older, shorter view stays valid while a longer one is made. Failures return false
// with the reason in GetLastFileError(). Thread-safe per view.
#include "host/file/File.h"

#include <cstdint>

namespace host {

struct FileView {
    uint8_t* data = nullptr;
    uint64_t size = 0;
};

// Maps `size` bytes from the start of `file` (opened for reading and writing) read-write.
bool MapFileView(FileHandle file, uint64_t size, FileView* view);
// Writes the view's changed bytes to the file.
bool FlushFileView(const FileView& view);
// Unmaps the view and empties it (an empty view is left as it is).
bool UnmapFileView(FileView* view);

}  // namespace host

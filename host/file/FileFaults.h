#pragma once
// Fault injection for tests: makes one coming call of a file operation fail, so that a caller's
// handling of a failure between two of its steps (write, flush, copy, rename) can be exercised
// without a full disk. Process-wide and off unless a test arms it; an armed point fires once.
#include <cstdint>

namespace host {

enum class FileFaultPoint : uint32_t {
    Write,  // WriteFileAt: writes the first half of its bytes, then fails, as a disk filling part-way
    Flush,  // FlushFile
    Copy,   // CopyPath: fails before the target is touched
    Move,   // MovePath: fails before anything is renamed
};
constexpr uint32_t kFileFaultPointCount = 4;

// The `nth` coming call of `point` (1 = the very next one) fails with `error`. 0 disarms it.
void FailNthFileOperation(FileFaultPoint point, uint32_t nth, uint32_t error);
void ClearFileFaults();

// For the file operations: true when this call is the armed one; the fault is then used up and
// `*error` holds the error to fail with.
bool TakeFileFault(FileFaultPoint point, uint32_t* error);

}  // namespace host

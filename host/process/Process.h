#pragma once
// The process and its machine: the executable's folder, the working folder, computer and user
// names and the operating system's version. Texts are UTF-8 with '/' separators. Functions that
// fill a buffer return false (and leave an empty text when there is room) when the answer
// does not fit or cannot be had. Thread-safe except where noted.
#include <cstddef>
#include <cstdint>

namespace host {

// Full path of the running executable (from /proc/self/exe).
bool GetExecutablePath(char* out, size_t size);
// Folder of the executable, ending in '/'.
bool GetExecutableFolder(char* out, size_t size);

// The process working folder (no trailing '/', except for the root itself).
bool GetWorkingFolder(char* out, size_t size);
// Changes the process working folder; affects every thread.
bool SetWorkingFolder(const char* path);

bool GetComputerName(char* out, size_t size);
bool GetUserName(char* out, size_t size);

// The desktop system the program asks about. The answer is a setting: the program was made for
// one desktop system and its two versions, and this machine is neither.
enum class OsKind : uint32_t { kDesktop10 = 0, kDesktop11 = 1, kUnsupported = 2 };
struct OsVersion {
    OsKind kind;
    uint32_t major;
    uint32_t minor;
    uint32_t build;
};
OsVersion GetOsVersion();
// Sets the answer of GetOsVersion (default: version 10.0 build 22631, the newer kind).
void SetOsVersionAnswer(const OsVersion& version);

// The process exit status for the program's 32-bit result code. Only the low byte of a status
// reaches the parent here, so a failing code (negative) keeps its low byte when that is not 0
// and becomes 255 when it is: a failure never exits 0. A success code keeps its low byte.
int ExitStatusOfResult(int32_t code);

}  // namespace host

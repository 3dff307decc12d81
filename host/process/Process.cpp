#include "host/process/Process.h"

#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace host {
namespace {

bool CopyOut(char* out, size_t size, const char* text, size_t length)
{
    if (out == nullptr || size == 0)
        return false;
    if (length >= size) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, text, length);
    out[length] = 0;
    return true;
}

std::mutex g_osLock;
OsVersion g_osVersion{OsKind::kDesktop11, 10, 0, 22631};

}  // namespace

bool GetExecutablePath(char* out, size_t size)
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(path))
        return CopyOut(out, size, "", size);  // clears the text and answers false
    return CopyOut(out, size, path, static_cast<size_t>(length));
}

bool GetExecutableFolder(char* out, size_t size)
{
    char path[4096];
    if (!GetExecutablePath(path, sizeof(path)))
        return CopyOut(out, size, "", size);
    const char* slash = std::strrchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) + 1 : 0;
    return CopyOut(out, size, path, length);
}

bool GetWorkingFolder(char* out, size_t size)
{
    char path[4096];
    if (getcwd(path, sizeof(path)) == nullptr)
        return CopyOut(out, size, "", size);
    return CopyOut(out, size, path, std::strlen(path));
}

bool SetWorkingFolder(const char* path)
{
    return path != nullptr && chdir(path) == 0;
}

bool GetComputerName(char* out, size_t size)
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return CopyOut(out, size, "", size);
    return CopyOut(out, size, name, std::strlen(name));
}

bool GetUserName(char* out, size_t size)
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr)
        return CopyOut(out, size, "", size);
    return CopyOut(out, size, found->pw_name, std::strlen(found->pw_name));
}

OsVersion GetOsVersion()
{
    std::lock_guard<std::mutex> guard(g_osLock);
    return g_osVersion;
}

void SetOsVersionAnswer(const OsVersion& version)
{
    std::lock_guard<std::mutex> guard(g_osLock);
    g_osVersion = version;
}

int ExitStatusOfResult(int32_t code)
{
    const int lowByte = static_cast<int>(static_cast<uint32_t>(code) & 0xFF);
    if (code < 0 && lowByte == 0)
        return 255;
    return lowByte;
}

}  // namespace host

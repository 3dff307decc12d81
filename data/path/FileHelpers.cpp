#include "data/path/FileHelpers.h"

#include "host/file/FileError.h"
#include "host/file/FileSystem.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int kAttempts = 5;
std::atomic<uint32_t> g_retryDelay{250};

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(g_retryDelay.load())); }

}  // namespace

void SetFileRetryDelayMilliseconds(uint32_t milliseconds) { g_retryDelay.store(milliseconds); }

uint32_t GetFileAttributesUtf8(const char* path) { return host::GetPathAttributes(path); }

bool SetFileAttributesUtf8(const char* path, uint32_t attributes)
{
    return host::SetPathAttributes(path, attributes);
}

host::FileHandle CreateFileRetrying(const char* path, uint32_t access, uint32_t share,
                                    host::FileCreation creation, uint32_t flags)
{
    host::FileHandle file = host::kInvalidFile;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) Pause();
        file = host::OpenFile(path, access, share, creation, flags);
        if (file != host::kInvalidFile || host::GetLastFileError() != host::kErrorSharingViolation) break;
    }
    return file;
}

host::FileHandle OpenFileUtf8(const char* path, uint32_t access, host::FileCreation creation, uint32_t flags)
{
    return CreateFileRetrying(path, access, host::kShareRead, creation, flags);
}

bool DeleteFileUtf8(const char* path)
{
    bool ok = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) Pause();
        ok = host::DeletePath(path);
        if (ok || host::GetLastFileError() != host::kErrorAccessDenied) break;
    }
    return ok;
}

bool CopyFileUtf8(const char* from, const char* to) { return host::CopyPath(from, to, false); }

void WriteFourDigitSuffix(const char* templateText, uint32_t number, char* out)
{
    std::memset(out, 0, 96);
    if (templateText) std::strncpy(out, templateText, 95);
    const uint32_t n = number & 0xFFFF;
    // Numbers of 10000 and above keep only their last four digits.
    out[38] = static_cast<char>('0' + n / 1000 % 10);
    out[39] = static_cast<char>('0' + n / 100 % 10);
    out[40] = static_cast<char>('0' + n / 10 % 10);
    out[41] = static_cast<char>('0' + n % 10);
}

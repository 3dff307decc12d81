#include "host/memory/VirtualMemory.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace host {

namespace {

std::mutex g_reservationsLock;
std::map<uintptr_t, uint64_t>& Reservations()
{
    static std::map<uintptr_t, uint64_t> reservations;
    return reservations;
}

std::atomic<uint64_t> g_reserveSize{0};

std::mutex g_overrideLock;
bool g_hasOverride = false;
PhysicalMemoryStatus g_override;

uint32_t ErrorFromErrno(int error)
{
    switch (error) {
    case ENOMEM:
    case EAGAIN:
        return kErrorCommitmentLimit;
    case EINVAL:
        return kErrorInvalidParameter;
    case EFAULT:
        return kErrorInvalidAddress;
    default:
        return kErrorNotEnoughMemory;
    }
}

void SetError(uint32_t* error, uint32_t value)
{
    if (error)
        *error = value;
}

// Widens a range to whole pages.
bool PageSpan(void* address, uint64_t size, uintptr_t* start, uint64_t* length)
{
    if (!address || size == 0)
        return false;
    const uint64_t page = GetPageSize();
    uintptr_t first = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + page - 1) & ~(page - 1);
    *start = first;
    *length = end - first;
    return true;
}

}  // namespace

uint64_t GetPageSize()
{
    static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return page;
}

void* ReserveAddressSpace(uint64_t size, uint32_t* error)
{
    if (size == 0) {
        SetError(error, kErrorInvalidParameter);
        return nullptr;
    }
    size = (size + kAllocationGranularity - 1) & ~(kAllocationGranularity - 1);
    void* base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        SetError(error, ErrorFromErrno(errno));
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_reservationsLock);
    Reservations()[reinterpret_cast<uintptr_t>(base)] = size;
    SetError(error, 0);
    return base;
}

bool CommitPages(void* address, uint64_t size, uint32_t* error)
{
    uintptr_t start;
    uint64_t length;
    if (!PageSpan(address, size, &start, &length)) {
        SetError(error, kErrorInvalidParameter);
        return false;
    }
    if (mprotect(reinterpret_cast<void*>(start), length, PROT_READ | PROT_WRITE) != 0) {
        SetError(error, ErrorFromErrno(errno));
        return false;
    }
    SetError(error, 0);
    return true;
}

bool DecommitPages(void* address, uint64_t size, uint32_t* error)
{
    uintptr_t start;
    uint64_t length;
    if (!PageSpan(address, size, &start, &length)) {
        SetError(error, kErrorInvalidParameter);
        return false;
    }
    // Drop the contents first so the pages go back to the system, then close them again.
    if (madvise(reinterpret_cast<void*>(start), length, MADV_DONTNEED) != 0 ||
        mprotect(reinterpret_cast<void*>(start), length, PROT_NONE) != 0) {
        SetError(error, ErrorFromErrno(errno));
        return false;
    }
    SetError(error, 0);
    return true;
}

bool ReleaseAddressSpace(void* base, uint32_t* error)
{
    uint64_t size = 0;
    {
        std::lock_guard<std::mutex> lock(g_reservationsLock);
        auto it = Reservations().find(reinterpret_cast<uintptr_t>(base));
        if (it == Reservations().end()) {
            SetError(error, kErrorInvalidAddress);
            return false;
        }
        size = it->second;
        Reservations().erase(it);
    }
    if (munmap(base, size) != 0) {
        SetError(error, ErrorFromErrno(errno));
        return false;
    }
    SetError(error, 0);
    return true;
}

bool IsCommitted(const void* address)
{
    // Committed pages are the readable ones: ask the system's mapping listing.
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    char line[512];
    bool committed = false;
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%lx-%lx %7s", &start, &end, perms) != 3)
            continue;
        if (a >= start && a < end) {
            committed = perms[0] == 'r';
            break;
        }
    }
    std::fclose(maps);
    return committed;
}

uint64_t GetReserveSize()
{
    uint64_t size = g_reserveSize.load(std::memory_order_relaxed);
    if (size)
        return size;
    if (const char* text = std::getenv("TORVALE_RESERVE_GIB")) {
        char* end = nullptr;
        double gib = std::strtod(text, &end);
        if (end != text && gib > 0 && gib <= 1 << 20)
            return static_cast<uint64_t>(gib * double(uint64_t(1) << 30));
    }
    return uint64_t(256) << 30;
}

void SetReserveSize(uint64_t bytes) { g_reserveSize.store(bytes, std::memory_order_relaxed); }

bool ParseMemoryInfo(const char* text, PhysicalMemoryStatus* status)
{
    bool haveTotal = false, haveAvailable = false;
    PhysicalMemoryStatus result;
    const char* line = text;
    while (line && *line) {
        unsigned long long kib = 0;
        if (std::sscanf(line, "MemTotal: %llu kB", &kib) == 1) {
            result.totalBytes = uint64_t(kib) * 1024;
            haveTotal = true;
        } else if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            result.availableBytes = uint64_t(kib) * 1024;
            haveAvailable = true;
        }
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    if (!haveTotal || !haveAvailable)
        return false;
    *status = result;
    return true;
}

bool GetPhysicalMemoryStatus(PhysicalMemoryStatus* status)
{
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (g_hasOverride) {
            *status = g_override;
            return true;
        }
    }
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return false;
    char text[8192];
    size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[length] = '\0';
    return ParseMemoryInfo(text, status);
}

void SetPhysicalMemoryOverride(const PhysicalMemoryStatus* status)
{
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_hasOverride = status != nullptr;
    if (status)
        g_override = *status;
}

}  // namespace host

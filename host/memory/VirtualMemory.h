#pragma once
// Virtual memory: reserve a range of address space without backing, commit pages in it for
// reading and writing, decommit them (the contents are lost and the physical pages go back to the
// system), release the range. Also the physical-memory status the memory system reads.
//
// The size the memory system reserves at start-up is a setting: a run under a debugger-like tool
// or a small address-space limit lowers it ("TORVALE_RESERVE_GIB" in the environment, or
// SetReserveSize). Functions that fail return false / null and give a host error number
// (kErrorNotEnoughMemory, kErrorInvalidParameter, kErrorInvalidAddress, kErrorCommitmentLimit).
#include <cstdint>

#include "host/error/ErrorNumbers.h"

namespace host {

// Granularity of reservations that callers may rely on.
constexpr uint64_t kAllocationGranularity = 0x10000;

uint64_t GetPageSize();

// Reserves `size` bytes of address space (no access, no backing). Null on failure.
void* ReserveAddressSpace(uint64_t size, uint32_t* error);
// Makes [address, address + size) readable and writable; the range is widened to whole pages.
bool CommitPages(void* address, uint64_t size, uint32_t* error);
// Gives the pages of the range back and makes them inaccessible again.
bool DecommitPages(void* address, uint64_t size, uint32_t* error);
// Releases a whole reservation made by ReserveAddressSpace (found by its base).
bool ReleaseAddressSpace(void* base, uint32_t* error);
// True when the page holding `address` is committed.
bool IsCommitted(const void* address);

// The size the memory system reserves: the setting, else "TORVALE_RESERVE_GIB", else 256 GiB.
uint64_t GetReserveSize();
// 0 returns to the default.
void SetReserveSize(uint64_t bytes);

struct PhysicalMemoryStatus {
    uint64_t totalBytes = 0;
    uint64_t availableBytes = 0;
};
// Reads the status (from the system, or the override). False when the system cannot tell.
bool GetPhysicalMemoryStatus(PhysicalMemoryStatus* status);
// Tests drive memory-pressure thresholds with a fixed answer; null goes back to the system.
void SetPhysicalMemoryOverride(const PhysicalMemoryStatus* status);
// Parses the text of the system's memory information listing (kB lines). False when either
// total or available is missing.
bool ParseMemoryInfo(const char* text, PhysicalMemoryStatus* status);

}  // namespace host

#pragma once
// AdapterProfile: what the software device says about the adapter it pretends to be. Editable by
// tests (vendor paths, memory budgets). The default vendor is none of the vendors the layer above
// treats specially, it is no software adapter and it passes the capability check.
#include <cstdint>
#include <string>

namespace host::gpu {

struct AdapterProfile {
    uint32_t vendorId = 0x1F3A;
    uint32_t deviceId = 0x0001;
    uint32_t subSysId = 0;
    uint32_t revision = 1;
    std::string description = "Software GPU";
    bool softwareAdapter = false;
    bool meetsCapabilityCheck = true;
    uint64_t dedicatedVideoMemory = 8ull << 30;
    uint64_t sharedSystemMemory = 16ull << 30;
    // Budgets the allocator stand-in reports (local: default heaps; non-local: upload, read-back).
    uint64_t localBudget = 7ull << 30;
    uint64_t nonLocalBudget = 4ull << 30;
    uint64_t timestampFrequency = 10000000;
};

}  // namespace host::gpu

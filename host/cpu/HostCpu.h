#pragma once
// Processor information: the processor's identification leaves, and the system's view of its
// logical processors (which core and package each belongs to, its maximum frequency).
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct CpuidLeaf {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Reads identification leaf `leaf` (sub-leaf `subleaf`) of the processor the thread runs on.
CpuidLeaf ReadCpuid(uint32_t leaf, uint32_t subleaf = 0);
// The extended control register 0 (saved vector state); 0 when the system does not offer it.
uint64_t ReadXcr0();
// Core type of the processor the thread runs on (bits 24-31 of leaf 0x1A): 0x40 performance,
// 0x20 efficiency, 0 when the processor reports none.
uint32_t ReadCurrentCoreType();

// One logical processor as the system lists it.
struct LogicalProcessorInfo {
    uint32_t id = 0;          // logical processor number
    int32_t coreId = -1;      // core within its package
    int32_t packageId = -1;
    uint32_t maxMhz = 0;      // 0 when unknown
    uint32_t baseMhz = 0;
};

// Reads the online logical processors from the system's processor listing under `root`
// (normally "/sys/devices/system/cpu"; tests pass a folder of their own).
std::vector<LogicalProcessorInfo> ReadLogicalProcessors(const std::string& root = "/sys/devices/system/cpu");
// Parses a processor list such as "0-3,8,10-11" into processor numbers; bad text gives none.
std::vector<uint32_t> ParseProcessorList(const std::string& text);

}  // namespace host

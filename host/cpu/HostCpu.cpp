#include "host/cpu/HostCpu.h"

#include <cpuid.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host {

CpuidLeaf ReadCpuid(uint32_t leaf, uint32_t subleaf)
{
    CpuidLeaf r;
    unsigned highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest < leaf)
        return r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

uint64_t ReadXcr0()
{
    CpuidLeaf one = ReadCpuid(1);
    if (!(one.ecx & (1u << 27)))  // the system does not offer XGETBV
        return 0;
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t(high) << 32) | low;
}

uint32_t ReadCurrentCoreType()
{
    CpuidLeaf seven = ReadCpuid(7);
    if (!(seven.edx & (1u << 15)))  // not a hybrid processor
        return 0;
    return ReadCpuid(0x1A).eax >> 24;
}

std::vector<uint32_t> ParseProcessorList(const std::string& text)
{
    std::vector<uint32_t> result;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        while (!item.empty() && (item.back() == '\n' || item.back() == ' '))
            item.pop_back();
        if (item.empty())
            continue;
        char* end = nullptr;
        unsigned long first = std::strtoul(item.c_str(), &end, 10);
        if (end == item.c_str())
            return {};
        unsigned long last = first;
        if (*end == '-') {
            const char* start = end + 1;
            last = std::strtoul(start, &end, 10);
            if (end == start)
                return {};
        }
        if (*end != '\0' || last < first || last - first > 4096)
            return {};
        for (unsigned long i = first; i <= last; ++i)
            result.push_back(static_cast<uint32_t>(i));
    }
    return result;
}

namespace {

bool ReadNumber(const std::string& path, long* value)
{
    std::ifstream file(path);
    long v = 0;
    if (!(file >> v))
        return false;
    *value = v;
    return true;
}

}  // namespace

std::vector<LogicalProcessorInfo> ReadLogicalProcessors(const std::string& root)
{
    std::vector<LogicalProcessorInfo> result;
    std::ifstream online(root + "/online");
    std::string text;
    if (!std::getline(online, text))
        return result;
    for (uint32_t id : ParseProcessorList(text)) {
        LogicalProcessorInfo info;
        info.id = id;
        std::string base = root + "/cpu" + std::to_string(id);
        long value = 0;
        if (ReadNumber(base + "/topology/core_id", &value))
            info.coreId = static_cast<int32_t>(value);
        if (ReadNumber(base + "/topology/physical_package_id", &value))
            info.packageId = static_cast<int32_t>(value);
        if (ReadNumber(base + "/cpufreq/cpuinfo_max_freq", &value))
            info.maxMhz = static_cast<uint32_t>(value / 1000);
        if (ReadNumber(base + "/cpufreq/base_frequency", &value))
            info.baseMhz = static_cast<uint32_t>(value / 1000);
        result.push_back(info);
    }
    return result;
}

}  // namespace host

#include "platform/jobs/CpuTopology.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/cpu/HostCpu.h"
#include "host/thread/HostThread.h"

CpuTopology::CpuTopology()
{
    for (int32_t key : {-1, 0, 16, 32, 48, 64})
        coreTypeMasks[coreTypeCount++] = CoreTypeMask{key, 0};
}

uint64_t CpuTopology::MaskOf(int32_t coreType) const
{
    for (uint32_t i = 0; i < coreTypeCount; ++i)
        if (coreTypeMasks[i].coreType == coreType)
            return coreTypeMasks[i].mask;
    return 0;
}

void CpuTopology::AddToCoreType(int32_t coreType, uint64_t bit)
{
    for (uint32_t i = 0; i < coreTypeCount; ++i)
        if (coreTypeMasks[i].coreType == coreType) {
            coreTypeMasks[i].mask |= bit;
            return;
        }
    if (coreTypeCount < kMaxCoreTypes)
        coreTypeMasks[coreTypeCount++] = CoreTypeMask{coreType, bit};
}

uint32_t CountBits(uint64_t mask) { return static_cast<uint32_t>(std::popcount(mask)); }

void FillCpuTopology(CpuTopology* t, const CpuProbe& probe)
{
    t->processMask = probe.processMask(probe.context);
    uint64_t coresSeen[CpuTopology::kMaxProcessors] = {};
    uint32_t coreKeys = 0;
    uint64_t packagesSeen = 0;
    t->logicalProcessors = 0;
    for (uint32_t i = 0; i < CpuTopology::kMaxProcessors; ++i) {
        const uint64_t bit = uint64_t(1) << i;  // 64-bit: processors 32 and above keep their own bits
        if (!(t->processMask & bit))
            continue;
        LogicalProcessorEntry& e = t->processors[t->logicalProcessors++];
        e.id = i;
        e.affinityBit = bit;
        probe.place(i, &e.coreIndex, &e.packageIndex, probe.context);
        probe.measure(i, &e, probe.context);
        t->AddToCoreType(-1, bit);
        t->AddToCoreType(static_cast<int32_t>(e.coreType), bit);
        if (e.packageIndex >= 0 && e.packageIndex < 64)
            packagesSeen |= uint64_t(1) << e.packageIndex;
        // A core is one (package, core) pair; processors sharing it are its threads.
        const uint64_t key = (uint64_t(uint32_t(e.packageIndex)) << 32) | uint32_t(e.coreIndex);
        bool known = false;
        for (uint32_t k = 0; k < coreKeys && !known; ++k)
            known = coresSeen[k] == key;
        if (!known)
            coresSeen[coreKeys++] = key;
    }
    t->physicalCores = coreKeys;
    t->packages = packagesSeen ? CountBits(packagesSeen) : (t->logicalProcessors ? 1 : 0);
    t->processorGroups = 1;
    t->numaNodes = 1;
}

namespace {

uint64_t RealProcessMask(void*) { return host::GetProcessAffinityMask(); }

struct RealContext {
    host::LogicalProcessorInfo listing[CpuTopology::kMaxProcessors];
    uint32_t count = 0;
};

const host::LogicalProcessorInfo* Find(const RealContext* c, uint32_t processor)
{
    for (uint32_t i = 0; i < c->count; ++i)
        if (c->listing[i].id == processor)
            return &c->listing[i];
    return nullptr;
}

void RealPlace(uint32_t processor, int32_t* core, int32_t* package, void* context)
{
    const host::LogicalProcessorInfo* info = Find(static_cast<RealContext*>(context), processor);
    *core = info ? info->coreId : static_cast<int32_t>(processor);
    *package = info ? info->packageId : 0;
}

void RealMeasure(uint32_t processor, LogicalProcessorEntry* e, void* context)
{
    const host::LogicalProcessorInfo* info = Find(static_cast<RealContext*>(context), processor);
    if (host::SetCurrentThreadAffinity(uint64_t(1) << processor)) {
        e->coreType = host::ReadCurrentCoreType();
        host::CpuidLeaf freq = host::ReadCpuid(0x16);
        e->baseMhz = freq.eax & 0xFFFF;
        e->maxMhz = freq.ebx & 0xFFFF;
        e->busMhz = freq.ecx & 0xFFFF;
    }
    if (e->baseMhz == 0 && info) {
        e->baseMhz = info->baseMhz ? info->baseMhz : info->maxMhz;
        e->maxMhz = info->maxMhz;
    }
}

void ReadIdentification(CpuTopology* t)
{
    host::CpuidLeaf zero = host::ReadCpuid(0);
    std::memcpy(t->vendor + 0, &zero.ebx, 4);
    std::memcpy(t->vendor + 4, &zero.edx, 4);
    std::memcpy(t->vendor + 8, &zero.ecx, 4);
    t->vendor[12] = '\0';
    for (uint32_t i = 0; i < 3; ++i) {
        host::CpuidLeaf leaf = host::ReadCpuid(0x80000002u + i);
        std::memcpy(t->brand + 16 * i + 0, &leaf.eax, 4);
        std::memcpy(t->brand + 16 * i + 4, &leaf.ebx, 4);
        std::memcpy(t->brand + 16 * i + 8, &leaf.ecx, 4);
        std::memcpy(t->brand + 16 * i + 12, &leaf.edx, 4);
    }
    t->brand[48] = '\0';
    host::CpuidLeaf one = host::ReadCpuid(1);
    host::CpuidLeaf seven = zero.eax >= 7 ? host::ReadCpuid(7) : host::CpuidLeaf{};
    host::CpuidLeaf six = zero.eax >= 6 ? host::ReadCpuid(6) : host::CpuidLeaf{};
    t->hybrid = (seven.edx >> 15) & 1;
    t->turbo = (six.eax >> 1) & 1;
    t->hardwarePerformanceStates = (six.eax >> 14) & 1;
    const uint64_t xcr0 = (one.ecx >> 27) & 1 ? host::ReadXcr0() : 0;
    const bool vectorState = (xcr0 & 0x6) == 0x6;
    const bool wideState = vectorState && (xcr0 & 0xE0) == 0xE0;
    uint64_t f = 0;
    if (one.edx & (1u << 26)) f |= kCpuFeatureSse2;
    if (one.ecx & (1u << 19)) f |= kCpuFeatureSse41;
    if (one.ecx & (1u << 20)) f |= kCpuFeatureSse42;
    if (one.ecx & (1u << 23)) f |= kCpuFeaturePopcnt;
    if (vectorState && (one.ecx & (1u << 28))) f |= kCpuFeatureAvx;
    if (vectorState && (one.ecx & (1u << 12))) f |= kCpuFeatureFma;
    if (vectorState && (seven.ebx & (1u << 5))) f |= kCpuFeatureAvx2;
    if (wideState && (seven.ebx & (1u << 16))) f |= kCpuFeatureAvx512;
    if (seven.ebx & (1u << 8)) f |= kCpuFeatureBmi2;
    t->features = f;
}

void ReadCacheCounts(CpuTopology* t)
{
    // Distinct caches per level: a cache is listed by every processor that shares it, so count
    // it once, at the lowest processor of its sharing list.
    for (uint32_t i = 0; i < t->logicalProcessors; ++i) {
        const uint32_t id = t->processors[i].id;
        for (uint32_t index = 0; index < 8; ++index) {
            std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(id) + "/cache/index" + std::to_string(index);
            FILE* levelFile = std::fopen((base + "/level").c_str(), "r");
            if (!levelFile)
                break;
            int level = 0;
            const bool haveLevel = std::fscanf(levelFile, "%d", &level) == 1;
            std::fclose(levelFile);
            FILE* sharedFile = std::fopen((base + "/shared_cpu_list").c_str(), "r");
            char text[256] = {};
            if (sharedFile) {
                if (!std::fgets(text, sizeof text, sharedFile))
                    text[0] = '\0';
                std::fclose(sharedFile);
            }
            std::vector<uint32_t> sharing = host::ParseProcessorList(text);
            if (haveLevel && level >= 1 && level <= 3 && (sharing.empty() || sharing.front() == id))
                t->caches[level - 1] += 1;
        }
    }
}

}  // namespace

void DetectCpuTopology(CpuTopology* topology)
{
    ReadIdentification(topology);
    RealContext context;
    for (const host::LogicalProcessorInfo& info : host::ReadLogicalProcessors()) {
        if (context.count == CpuTopology::kMaxProcessors)
            break;
        context.listing[context.count++] = info;
    }
    const uint64_t previous = host::GetCurrentThreadAffinity();
    CpuProbe probe{RealProcessMask, RealMeasure, RealPlace, &context};
    FillCpuTopology(topology, probe);
    host::SetCurrentThreadAffinity(previous ? previous : topology->processMask);
    ReadCacheCounts(topology);
}

bool CountProcessorCores(uint32_t* physicalCores, uint32_t* logicalProcessors)
{
    *physicalCores = 1;
    *logicalProcessors = 1;
    std::vector<host::LogicalProcessorInfo> listing = host::ReadLogicalProcessors();
    if (listing.empty())
        return false;
    uint32_t cores = 0;
    for (size_t i = 0; i < listing.size(); ++i) {
        bool first = true;
        for (size_t j = 0; j < i && first; ++j)
            first = !(listing[j].coreId == listing[i].coreId && listing[j].packageId == listing[i].packageId);
        if (first)
            ++cores;
    }
    *physicalCores = cores;
    *logicalProcessors = static_cast<uint32_t>(listing.size());
    return true;
}

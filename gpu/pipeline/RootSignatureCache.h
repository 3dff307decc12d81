#pragma once
// RootSignatureCache: a command context's root signatures, one per distinct layout of its
// RootLayoutBuilder, serialised and created on first use and kept for the context's life. Used
// by the context's render worker only.
#include "gpu/pipeline/RootSignatureRecord.h"

#include <cstdint>
#include <map>
#include <vector>

namespace host::gpu {
class Device;
}

class RootLayoutBuilder;

class RootSignatureCache {
public:
    RootSignatureCache(host::gpu::Device* device, DeviceErrorReport report) : m_device(device), m_report(report) {}
    RootSignatureCache(const RootSignatureCache&) = delete;
    RootSignatureCache& operator=(const RootSignatureCache&) = delete;
    ~RootSignatureCache();

    // The root signature of the builder's layout (key: layout hash x 1013 xor flags); false
    // when the layout is too large or cannot be created (nothing is cached then).
    bool Get(RootSignatureRecord* record, const RootLayoutBuilder& builder);
    // Releases every cached root signature.
    void Clear();

    uint32_t EntryCount() const { return static_cast<uint32_t>(m_entries.size()); }
    uint32_t TotalBytes() const { return m_totalBytes; }

private:
    host::gpu::Device* m_device;
    DeviceErrorReport m_report;
    std::vector<RootSignatureRecord> m_entries;
    std::map<uint64_t, uint32_t> m_index;
    uint32_t m_totalBytes = 0;
};

// Serialises and creates the builder's layout; answers the serialised size, 0 on failure (the
// failure is reported).
uint32_t CreateRootSignature(host::gpu::Device* device, const DeviceErrorReport& report,
                             const RootLayoutBuilder& builder, RootSignatureRecord* record);

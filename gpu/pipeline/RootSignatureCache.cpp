#include "gpu/pipeline/RootSignatureCache.h"

#include "gpu/names/Fnv1Hash.h"
#include "gpu/pipeline/RootLayoutBuilder.h"
#include "host/gpu/Device.h"
#include "host/gpu/RootSignature.h"

#include <vector>

RootSignatureCache::~RootSignatureCache()
{
    Clear();
}

uint32_t CreateRootSignature(host::gpu::Device* device, const DeviceErrorReport& report,
                             const RootLayoutBuilder& builder, RootSignatureRecord* record)
{
    if (device == nullptr)
        return 0;
    host::gpu::RootSignatureDesc desc;
    desc.parameterCount = builder.ParameterCount();
    desc.parameters = builder.Parameters();
    desc.flags = builder.RootSignatureFlags();
    std::vector<uint8_t> blob;
    host::gpu::HResult result = host::gpu::SerializeRootSignature(desc, &blob);
    if (host::gpu::Failed(result)) {
        report(result);
        return 0;
    }
    host::gpu::RootSignature* rootSignature = nullptr;
    result = device->CreateRootSignature(0, blob.data(), blob.size(), &rootSignature);
    if (host::gpu::Failed(result)) {
        report(result);
        return 0;
    }
    record->rootSignature = rootSignature;
    record->hash = Fnv1Hash64(blob.data(), blob.size());
    return static_cast<uint32_t>(blob.size());
}

bool RootSignatureCache::Get(RootSignatureRecord* record, const RootLayoutBuilder& builder)
{
    if (builder.Overflowed())
        return false;
    const uint64_t key = (builder.LayoutHash() * 1013) ^ builder.Flags();
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        *record = m_entries[found->second];
        return true;
    }
    RootSignatureRecord created;
    const uint32_t bytes = CreateRootSignature(m_device, m_report, builder, &created);
    if (bytes == 0)
        return false;
    m_entries.push_back(created);
    m_index.emplace(key, static_cast<uint32_t>(m_entries.size() - 1));
    m_totalBytes += bytes;
    *record = created;
    return true;
}

void RootSignatureCache::Clear()
{
    for (RootSignatureRecord& entry : m_entries)
        if (entry.rootSignature != nullptr)
            entry.rootSignature->Release();
    m_entries.clear();
    m_index.clear();
    m_totalBytes = 0;
}

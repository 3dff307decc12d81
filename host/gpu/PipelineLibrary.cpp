#include "host/gpu/PipelineLibrary.h"

#include "host/gpu/Device.h"
#include "host/gpu/PipelineState.h"

#include <cstring>
#include <vector>

namespace host::gpu {

namespace {

void PutLibraryWord(uint8_t*& out, uint32_t value)
{
    std::memcpy(out, &value, 4);
    out += 4;
}

}  // namespace

HResult PipelineLibrary::Load(const wchar_t* name, bool compute, uint64_t digest, Stored* found)
{
    if (name == nullptr)
        return kInvalidArg;
    std::lock_guard lock(m_mutex);
    if (m_loadFailures != 0) {
        --m_loadFailures;
        return m_loadFailure;
    }
    auto entry = m_pipelines.find(name);
    if (entry == m_pipelines.end() || entry->second.compute != compute || entry->second.digest != digest)
        return kInvalidArg;
    *found = entry->second;
    return kOk;
}

HResult PipelineLibrary::LoadGraphicsPipeline(const wchar_t* name, const GraphicsPipelineDesc& desc,
                                              PipelineState** pipeline)
{
    Stored found;
    if (const HResult result = Load(name, false, DigestGraphicsPipeline(desc), &found); Failed(result))
        return result;
    return GetDevice()->MakeGraphicsPipelineState(desc, false, pipeline);
}

HResult PipelineLibrary::LoadComputePipeline(const wchar_t* name, const ComputePipelineDesc& desc,
                                             PipelineState** pipeline)
{
    Stored found;
    if (const HResult result = Load(name, true, DigestComputePipeline(desc), &found); Failed(result))
        return result;
    return GetDevice()->MakeComputePipelineState(desc, false, pipeline);
}

HResult PipelineLibrary::StorePipeline(const wchar_t* name, PipelineState* pipeline)
{
    if (name == nullptr || pipeline == nullptr)
        return kInvalidArg;
    std::lock_guard lock(m_mutex);
    const bool inserted = m_pipelines.emplace(name, Stored{pipeline->IsCompute(), pipeline->Digest()}).second;
    return inserted ? kOk : kInvalidArg;
}

size_t PipelineLibrary::GetSerializedSize() const
{
    std::lock_guard lock(m_mutex);
    size_t size = 12;
    for (const auto& [name, stored] : m_pipelines)
        size += 4 + 4 * name.size() + 4 + 8;
    return size < kPipelineLibraryMinimumBytes ? kPipelineLibraryMinimumBytes : size;
}

HResult PipelineLibrary::Serialize(void* data, size_t size) const
{
    if (data == nullptr || size < GetSerializedSize())
        return kInvalidArg;
    std::lock_guard lock(m_mutex);
    auto* out = static_cast<uint8_t*>(data);
    std::memset(out, 0, size);
    PutLibraryWord(out, kPipelineLibraryMagic);
    PutLibraryWord(out, kPipelineLibraryVersion);
    PutLibraryWord(out, static_cast<uint32_t>(m_pipelines.size()));
    for (const auto& [name, stored] : m_pipelines) {
        PutLibraryWord(out, static_cast<uint32_t>(name.size()));
        for (wchar_t c : name)
            PutLibraryWord(out, static_cast<uint32_t>(c));
        PutLibraryWord(out, stored.compute ? 1 : 0);
        std::memcpy(out, &stored.digest, 8);
        out += 8;
    }
    return kOk;
}

HResult PipelineLibrary::Deserialize(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t at = 0;
    auto word = [&](uint32_t* value) {
        if (size - at < 4)
            return false;
        std::memcpy(value, bytes + at, 4);
        at += 4;
        return true;
    };
    uint32_t magic = 0, version = 0, count = 0;
    if (bytes == nullptr || !word(&magic) || !word(&version) || !word(&count) || magic != kPipelineLibraryMagic ||
        version != kPipelineLibraryVersion)
        return kInvalidArg;
    std::map<std::wstring, Stored> parsed;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!word(&length) || length == 0 || length > (size - at) / 4)
            return kInvalidArg;
        std::wstring name(length, L'\0');
        for (uint32_t c = 0; c < length; ++c) {
            uint32_t character = 0;
            word(&character);
            name[c] = static_cast<wchar_t>(character);
        }
        uint32_t kind = 0;
        if (!word(&kind) || kind > 1 || size - at < 8)
            return kInvalidArg;
        Stored stored{kind == 1, 0};
        std::memcpy(&stored.digest, bytes + at, 8);
        at += 8;
        if (!parsed.emplace(std::move(name), stored).second)
            return kInvalidArg;
    }
    // The entries are followed by zeros up to the minimum size, and nothing else.
    if (size != (at < kPipelineLibraryMinimumBytes ? kPipelineLibraryMinimumBytes : at))
        return kInvalidArg;
    for (size_t rest = at; rest < size; ++rest)
        if (bytes[rest] != 0)
            return kInvalidArg;
    std::lock_guard lock(m_mutex);
    m_pipelines = std::move(parsed);
    return kOk;
}

void PipelineLibrary::FailLoads(HResult result, uint32_t count)
{
    std::lock_guard lock(m_mutex);
    m_loadFailure = result;
    m_loadFailures = count;
}

uint32_t PipelineLibrary::StoredCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<uint32_t>(m_pipelines.size());
}

}  // namespace host::gpu

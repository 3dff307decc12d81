// ParseEffectFile and EffectData::Release: effect files into shader objects and binding tables.
#include "gpu/GpuDevice.h"
#include "gpu/names/ShaderNameTable.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "render/commands/EffectData.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A block from the calling thread's heap of `channel` when the memory manager runs, else from
// the C++ heap (tools and tests without one).
struct EffectBlock {
    void* bytes = nullptr;
    Allocator* allocator = nullptr;
};

EffectBlock AllocateEffectBlock(uint64_t size, HeapAllocator* (*heapOf)())
{
    EffectBlock block;
    if (GetMemoryManager() != nullptr) {
        block.allocator = heapOf();
        if (block.allocator != nullptr) {
            block.bytes = AllocateMemory(size, block.allocator, 8);
            return block;
        }
    }
    block.bytes = ::operator new(size, std::nothrow);
    return block;
}

void FreeEffectBlock(void* bytes, Allocator* allocator)
{
    if (bytes == nullptr)
        return;
    if (allocator != nullptr)
        FreeMemory(bytes, 0, allocator);
    else
        ::operator delete(bytes);
}

// The checked view of one file: every table the header names lies inside the data block, is
// aligned for its records, and tables without a count end where the next table begins.
class EffectImage {
public:
    bool Open(const uint8_t* image, uint64_t imageSize)
    {
        if (imageSize < kEffectHeaderBytes)
            return false;
        std::memcpy(&header, image, sizeof(header));
        if (std::memcmp(header.magic, kEffectMagic, 4) != 0 || header.version < kEffectMinimumVersion ||
            (header.flags & kEffectFlagValid) == 0)
            return false;
        if (uint64_t{kEffectHeaderBytes} + header.dataSize > imageSize)
            return false;
        data = image + kEffectHeaderBytes;
        size = header.dataSize;
        const uint32_t offsets[] = {header.pipelineOffset,     header.renderStateOffset,  header.variantOffset,
                                    header.shaderObjectOffset, header.indexPoolOffset,    header.creationOffset,
                                    header.signatureOffset,    header.bytecodeOffset,     header.stringOffset,
                                    header.bindingLayoutOffset, header.slotReferenceOffset, header.samplerNameOffset,
                                    header.samplerDescriptorOffset};
        for (uint32_t offset : offsets) {
            if (offset > size)
                return false;
        }
        std::copy(std::begin(offsets), std::end(offsets), m_offsets);
        return Aligned(header.pipelineOffset, 4) && Aligned(header.renderStateOffset, 8) &&
               Aligned(header.variantOffset, 4) && Aligned(header.shaderObjectOffset, 8) &&
               Aligned(header.indexPoolOffset, 4) && Aligned(header.creationOffset, 4) &&
               Aligned(header.signatureOffset, 2) && Aligned(header.bindingLayoutOffset, 4) &&
               Aligned(header.slotReferenceOffset, 2) && Aligned(header.samplerNameOffset, 2) &&
               Aligned(header.samplerDescriptorOffset, 4) &&
               Fits(header.creationOffset, header.creationCount, sizeof(EffectCreationEntry)) &&
               Fits(header.signatureOffset, header.signatureCount, sizeof(EffectSignatureEntry)) &&
               Fits(header.samplerDescriptorOffset, header.staticSamplerCount, 4) &&
               // The parse writes shader objects and sampler ids over these two tables of its
               // copy, so each must stay inside its own table: overlapping another, the ids
               // would land in the object pointers (or the objects in records read later).
               uint64_t{header.creationCount} * sizeof(ShaderHandle*) <= Extent(kShaderObjects) &&
               uint64_t{header.staticSamplerCount} * 2 <= Extent(kSamplerNames);
    }

    // The header's tables in the order a file lays them out; a table ends where the next one
    // begins (or at the block's end). Of two tables at one offset the earlier is empty.
    enum Table : uint32_t {
        kPipelines, kRenderStates, kVariants, kShaderObjects, kIndexPool, kCreation, kSignatures, kBytecode,
        kStrings, kBindingLayouts, kSlotReferences, kSamplerNames, kSamplerDescriptors, kTableCount
    };
    uint32_t Extent(Table table) const
    {
        const uint32_t offset = m_offsets[table];
        uint32_t end = size;
        for (uint32_t other = 0; other < kTableCount; ++other) {
            const uint32_t start = m_offsets[other];
            if ((start > offset || (start == offset && other > table)) && start < end)
                end = start;
        }
        return end - offset;
    }
    uint32_t Records(Table table, uint32_t recordBytes) const { return Extent(table) / recordBytes; }
    bool Fits(uint64_t offset, uint64_t count, uint64_t recordBytes) const
    {
        return offset + count * recordBytes <= size;
    }
    // A zero-terminated name that ends inside the string area.
    const char* Name(uint32_t offset) const
    {
        const uint32_t area = Extent(kStrings);
        if (offset >= area)
            return nullptr;
        const char* start = reinterpret_cast<const char*>(data + header.stringOffset + offset);
        return std::memchr(start, 0, area - offset) != nullptr ? start : nullptr;
    }
    template <typename T>
    T Read(uint32_t offset, uint32_t index) const
    {
        T value;
        std::memcpy(&value, data + offset + uint64_t{index} * sizeof(T), sizeof(T));
        return value;
    }

    EffectFileHeader header{};
    const uint8_t* data = nullptr;
    uint32_t size = 0;

private:
    static bool Aligned(uint32_t offset, uint32_t alignment) { return offset % alignment == 0; }
    uint32_t m_offsets[kTableCount] = {};
};

// Every pipeline's option moduli lie in the index pool and none is 0 (the option arithmetic
// divides by them), and its render states and variant records lie in their tables.
bool PipelinesAreSound(const EffectImage& file)
{
    const uint32_t pipelines = file.Records(EffectImage::kPipelines, sizeof(EffectPipelineRecord));
    const uint32_t pool = file.Records(EffectImage::kIndexPool, 4);
    const uint32_t states = file.Records(EffectImage::kRenderStates, sizeof(EffectRenderState));
    const uint32_t variants = file.Records(EffectImage::kVariants, sizeof(EffectVariantRecord));
    for (uint32_t p = 0; p < pipelines; ++p) {
        const auto record = file.Read<EffectPipelineRecord>(file.header.pipelineOffset, p);
        if (uint64_t{record.optionTable} + record.optionCount > pool)
            return false;
        uint64_t combinations = 1;
        for (uint32_t i = 0; i < record.optionCount; ++i) {
            const uint32_t modulus = file.Read<uint32_t>(file.header.indexPoolOffset, record.optionTable + i);
            if (modulus == 0)
                return false;
            if (i == 0)
                combinations = modulus;
        }
        if (uint64_t{record.firstRenderState} + record.passCount > states)
            return false;
        if (uint64_t{record.firstVariant} + uint64_t{record.passCount} * combinations > variants)
            return false;
    }
    return true;
}

// Slot words of one signature: constant buffers, resources and samplers by name id, then the
// unnamed slots with id 0. False when a reference or name lies outside its table.
bool BuildSlotWords(const EffectImage& file, const EffectSignatureEntry& signature, const EffectParseServices& services,
                    uint32_t* words, const uint8_t** description)
{
    const uint32_t layouts = file.Records(EffectImage::kBindingLayouts, kEffectBindingLayoutBytes);
    if (signature.bindingLayout >= layouts)
        return false;
    *description = file.data + file.header.bindingLayoutOffset + uint64_t{signature.bindingLayout} * kEffectBindingLayoutBytes;
    uint32_t countWord = 0;
    std::memcpy(&countWord, *description + kEffectCountWordOffset, 4);
    const BindingCounts counts = BindingCounts::FromWord(countWord);
    ShaderNameTable* tables[3] = {services.constantBufferNames, services.resourceNames, services.samplerNames};
    const uint32_t groups[4] = {counts.constantBuffers, counts.textures, counts.samplers, counts.unorderedAccess};
    const uint32_t total = counts.SlotWords();
    if (uint64_t{signature.firstSlotReference} + total > file.Records(EffectImage::kSlotReferences, 4))
        return false;
    uint32_t slot = 0;
    for (uint32_t group = 0; group < 4; ++group) {
        for (uint32_t i = 0; i < groups[group]; ++i, ++slot) {
            const auto reference =
                file.Read<EffectSlotReference>(file.header.slotReferenceOffset, signature.firstSlotReference + slot);
            uint32_t id = 0;
            if (group < 3) {
                const char* name = file.Name(reference.nameOffset);
                if (name == nullptr)
                    return false;
                id = tables[group] != nullptr ? tables[group]->GetId(name) : ShaderNameTable::kNoId;
            }
            words[slot] = reference.registerIndex | (uint32_t{reference.second} << 8) | (id << 16);
        }
    }
    return true;
}

void ReleaseShaderObjects(ShaderHandle** objects, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (objects[i] != nullptr) {
            objects[i]->Release();
            objects[i] = nullptr;
        }
    }
}

}  // namespace

EffectParseServices DeviceEffectServices()
{
    EffectParseServices services;
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return services;
    services.constantBufferNames = &device->GetShaderNameTable(ShaderNameKind::kConstantBuffer);
    services.resourceNames = &device->GetShaderNameTable(ShaderNameKind::kTexture);
    services.samplerNames = &device->GetShaderNameTable(ShaderNameKind::kSampler);
    services.layouts = device->GetBindingLayoutCache();
    return services;
}

bool ParseEffectFile(EffectData& effect, const void* image, uint64_t imageSize)
{
    return ParseEffectFile(effect, image, imageSize, DeviceEffectServices());
}

bool ParseEffectFile(EffectData& effect, const void* image, uint64_t imageSize, const EffectParseServices& services)
{
    EffectImage file;
    if (image == nullptr || !file.Open(static_cast<const uint8_t*>(image), imageSize) || !PipelinesAreSound(file))
        return false;
    const EffectFileHeader& header = file.header;
    // Static sampler names must resolve before anything is made.
    for (uint32_t i = 0; i < header.staticSamplerCount; ++i)
        if (file.Name(file.Read<uint16_t>(header.samplerNameOffset, i)) == nullptr)
            return false;
    const uint32_t bytecodeArea = file.Extent(EffectImage::kBytecode);
    for (uint32_t i = 0; i < header.creationCount; ++i) {
        const auto entry = file.Read<EffectCreationEntry>(header.creationOffset, i);
        if (entry.deviceMode == services.deviceMode && entry.bytecodeSize != 0 &&
            uint64_t{entry.bytecodeOffset} + entry.bytecodeSize > bytecodeArea)
            return false;
    }

    const EffectBlock copy = AllocateEffectBlock(header.dataSize == 0 ? 8 : header.dataSize,
                                                 &MemoryManager::GetThreadDeviceAllocator);
    if (copy.bytes == nullptr)
        return false;
    auto* block = static_cast<uint8_t*>(copy.bytes);
    std::memcpy(block, file.data, header.dataSize);
    const uint32_t signatureCount = header.signatureCount;
    EffectBlock temporary = AllocateEffectBlock(uint64_t{signatureCount} * sizeof(BindingLayout*) + 8,
                                                &MemoryManager::GetThreadGraphicsAllocator);
    if (temporary.bytes == nullptr)
        temporary = AllocateEffectBlock(uint64_t{signatureCount} * sizeof(BindingLayout*) + 8,
                                        &MemoryManager::GetThreadDeviceAllocator);
    if (temporary.bytes == nullptr) {
        FreeEffectBlock(copy.bytes, copy.allocator);
        return false;
    }
    auto** signatures = static_cast<BindingLayout**>(temporary.bytes);
    std::fill(signatures, signatures + signatureCount, nullptr);
    auto** objects = reinterpret_cast<ShaderHandle**>(block + header.shaderObjectOffset);
    std::fill(objects, objects + header.creationCount, nullptr);

    bool failed = false;
    uint32_t words[kMaxSignatureSlots];
    for (uint32_t s = 0; s < signatureCount && !failed; ++s) {
        const uint8_t* description = nullptr;
        if (!BuildSlotWords(file, file.Read<EffectSignatureEntry>(header.signatureOffset, s), services, words,
                            &description)) {
            failed = true;
            break;
        }
        signatures[s] = services.layouts != nullptr ? services.layouts->Acquire(description, words) : nullptr;
    }
    for (uint32_t i = 0; i < header.creationCount && !failed; ++i) {
        const auto entry = file.Read<EffectCreationEntry>(header.creationOffset, i);
        if (entry.deviceMode != services.deviceMode)
            continue;
        BindingLayout* signature = entry.signature < signatureCount ? signatures[entry.signature] : nullptr;
        if (signature == nullptr) {
            failed = true;
            continue;
        }
        if (entry.bytecodeSize == 0)
            continue;
        // Shader objects exist only on a mode-2 device; a kind past the compute slot makes none.
        if (services.deviceMode == 2 && entry.kind <= kShaderStageCompute)
            objects[i] = CreateShaderHandle(entry.kind, file.data + header.bytecodeOffset + entry.bytecodeOffset,
                                            entry.bytecodeSize, signature);
        if (objects[i] == nullptr)
            failed = true;
    }
    for (uint32_t s = 0; s < signatureCount; ++s)
        if (signatures[s] != nullptr)
            signatures[s]->Release();
    FreeEffectBlock(temporary.bytes, temporary.allocator);
    if (failed) {
        ReleaseShaderObjects(objects, header.creationCount);
        FreeEffectBlock(copy.bytes, copy.allocator);
        return false;
    }

    auto* samplerIds = reinterpret_cast<uint16_t*>(block + header.samplerNameOffset);
    for (uint32_t i = 0; i < header.staticSamplerCount; ++i) {
        const char* name = file.Name(file.Read<uint16_t>(header.samplerNameOffset, i));
        samplerIds[i] = services.samplerNames != nullptr ? services.samplerNames->GetId(name) : ShaderNameTable::kNoId;
    }
    effect.valueA = header.valueA;
    effect.shaderObjectCount = header.creationCount;
    effect.valueB = header.valueB;
    effect.staticSamplerCount = header.staticSamplerCount;
    effect.dataBlock = block;
    effect.dataSize = header.dataSize;
    effect.dataAllocator = copy.allocator;
    effect.pipelines = reinterpret_cast<const EffectPipelineRecord*>(block + header.pipelineOffset);
    effect.renderStates = reinterpret_cast<const EffectRenderState*>(block + header.renderStateOffset);
    effect.variants = reinterpret_cast<const EffectVariantRecord*>(block + header.variantOffset);
    effect.shaderObjects = objects;
    effect.indexPool = reinterpret_cast<const uint32_t*>(block + header.indexPoolOffset);
    effect.staticSamplerIds = samplerIds;
    effect.staticSamplerDescriptors = reinterpret_cast<const uint32_t*>(block + header.samplerDescriptorOffset);
    effect.pipelineCount = file.Records(EffectImage::kPipelines, sizeof(EffectPipelineRecord));
    effect.renderStateCount = file.Records(EffectImage::kRenderStates, sizeof(EffectRenderState));
    effect.variantCount = file.Records(EffectImage::kVariants, sizeof(EffectVariantRecord));
    effect.indexPoolCount = file.Records(EffectImage::kIndexPool, 4);
    return true;
}

void EffectData::Release()
{
    if (shaderObjects != nullptr)
        ReleaseShaderObjects(shaderObjects, shaderObjectCount);
    valueA = 0;
    shaderObjectCount = 0;
    valueB = 0;
    FreeEffectBlock(dataBlock, dataAllocator);
    *this = EffectData{};
}

#pragma once
// EffectData: a parsed effect file. It owns its copy of the file's data block (from the device
// allocator channel) and one reference of every shader object it made; the record's pointers
// lead into the copy. Filled once by ParseEffectFile on the loading thread, then read-only and
// shared by every render worker until Release. Table extents (the records each table holds
// before the next table or the end of the block) let readers check indices taken from the file.
#include "render/commands/EffectFileFormat.h"

#include <cstdint>

class Allocator;
class BindingLayoutCache;
class ShaderHandle;
class ShaderNameTable;

struct EffectData {
    uint32_t valueA = 0;
    uint32_t shaderObjectCount = 0;
    uint32_t valueB = 0;
    uint32_t staticSamplerCount = 0;
    uint8_t* dataBlock = nullptr;
    uint32_t dataSize = 0;
    Allocator* dataAllocator = nullptr;
    const EffectPipelineRecord* pipelines = nullptr;
    const EffectRenderState* renderStates = nullptr;
    const EffectVariantRecord* variants = nullptr;
    ShaderHandle** shaderObjects = nullptr;
    const uint32_t* indexPool = nullptr;
    uint16_t* staticSamplerIds = nullptr;
    const uint32_t* staticSamplerDescriptors = nullptr;
    uint32_t pipelineCount = 0;
    uint32_t renderStateCount = 0;
    uint32_t variantCount = 0;
    uint32_t indexPoolCount = 0;

    // Releases every shader object, zeroes the values and counts and frees the data block.
    void Release();
    bool IsEmpty() const { return dataBlock == nullptr; }
    // The pipeline record, or null beyond the table.
    const EffectPipelineRecord* Pipeline(uint32_t index) const { return index < pipelineCount ? pipelines + index : nullptr; }
};

// What parsing needs of the GPU device: its three slot-name tables (constant buffers,
// resources, samplers), its binding-layout (signature) cache and its mode; shader objects exist
// only on a mode-2 device, and only creation entries of the device's mode are made.
struct EffectParseServices {
    ShaderNameTable* constantBufferNames = nullptr;
    ShaderNameTable* resourceNames = nullptr;
    ShaderNameTable* samplerNames = nullptr;
    BindingLayoutCache* layouts = nullptr;
    uint8_t deviceMode = 2;
};

// The services of the running GPU device (its tables and cache; all null without a device).
EffectParseServices DeviceEffectServices();

// Fills `effect` from the file image; false leaves the record untouched and owns nothing. Every
// size, offset and count of the file is checked against the image.
bool ParseEffectFile(EffectData& effect, const void* image, uint64_t imageSize, const EffectParseServices& services);
bool ParseEffectFile(EffectData& effect, const void* image, uint64_t imageSize);

// The most slots one signature lists: 15 constant buffers, 255 resources, 31 samplers and 15
// unnamed slots.
constexpr uint32_t kMaxSignatureSlots = 15 + 255 + 31 + 15;

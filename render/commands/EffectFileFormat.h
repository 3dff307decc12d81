#pragma once
// The ".tec" effect file: a 112-byte header, then one data block holding every table. Offsets in
// the header and the tables count from the data block's start (file offset 112). Integers are
// little-endian. The parser (ParseEffectFile) and the content writer (tools/tec) share these
// record layouts.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kEffectHeaderBytes = 112;
constexpr uint8_t kEffectMinimumVersion = 14;
constexpr uint8_t kEffectFlagValid = 1;
constexpr uint8_t kEffectMagic[4] = {'T', 'E', 'C', 0};

struct EffectFileHeader {
    uint8_t magic[4];
    uint8_t version;
    uint8_t flags;
    uint16_t unused6;
    uint32_t pipelineOffset;     // 32-byte pipeline records
    uint32_t valueA;
    uint32_t renderStateOffset;  // 64-byte render-state records
    uint32_t unused20;
    uint32_t variantOffset;      // 8-byte variant records
    uint32_t unused28;
    uint32_t shaderObjectOffset;  // 8 bytes per creation entry, filled at load
    uint32_t unused36;
    uint32_t indexPoolOffset;  // 32-bit values
    uint32_t unused44;
    uint32_t creationOffset;  // 16-byte creation entries
    uint32_t creationCount;
    uint32_t signatureOffset;  // 4-byte signature entries
    uint32_t signatureCount;
    uint32_t bytecodeOffset;
    uint32_t unused68;
    uint32_t stringOffset;  // zero-terminated slot and sampler names
    uint32_t unused76;
    uint32_t bindingLayoutOffset;  // 56-byte binding layouts
    uint32_t slotReferenceOffset;  // 4-byte slot references
    uint32_t staticSamplerCount;
    uint32_t samplerNameOffset;        // 16-bit string offsets, replaced by sampler ids at load
    uint32_t samplerDescriptorOffset;  // 32-bit sampler descriptors
    uint32_t dataSize;
    uint32_t valueB;  // the effect is usable only when it is 0
    uint32_t unused108;
};

struct EffectPipelineRecord {
    uint32_t optionTable;  // index-pool index of the option moduli
    uint32_t optionCount;
    uint32_t unused8[2];
    uint32_t firstRenderState;
    uint32_t passCount;
    uint32_t firstVariant;
    uint32_t unused28;
};

struct EffectRenderState {
    // Bits 0-5 stage mask; 0x40 depth-stencil word, 0x80 topology bits, 0x100 raster word, 0x200
    // alternative render-target-0 word present; bits 10-17 blend descriptor j present.
    static constexpr uint32_t kDepthStencil = 0x40;
    static constexpr uint32_t kTopology = 0x80;
    static constexpr uint32_t kRaster = 0x100;
    static constexpr uint32_t kAlternativeTarget0 = 0x200;
    static constexpr uint32_t kBlendShift = 10;

    uint32_t flags;
    uint32_t alternativeTarget0;
    uint32_t blend[8];
    uint64_t rasterWord;        // the recorder's word A
    uint64_t depthStencilWord;  // the recorder's word B
    uint8_t firstStage;
    uint8_t stageCount;
    uint8_t stageSetFlags;  // both low bits set: the alternative stage set applies on a mode-2 device
    uint8_t unused[5];
};

struct EffectVariantRecord {
    uint32_t indexList;  // index-pool index of the shader-object indices, one per stage
    uint32_t unused;
};

struct EffectCreationEntry {
    uint32_t bytecodeOffset;  // from the bytecode area
    uint32_t bytecodeSize;    // 0: no object
    uint32_t signature;
    uint8_t kind;        // the stage slot served, 0-5
    uint8_t deviceMode;  // used only on a device of this mode
    uint8_t unused[2];
};

struct EffectSignatureEntry {
    uint16_t bindingLayout;
    uint16_t firstSlotReference;
};

constexpr uint32_t kEffectBindingLayoutBytes = 56;
constexpr uint32_t kEffectCountWordOffset = 48;

struct EffectSlotReference {
    uint8_t registerIndex;
    uint8_t second;
    uint16_t nameOffset;  // into the string area
};

static_assert(sizeof(EffectFileHeader) == kEffectHeaderBytes && offsetof(EffectFileHeader, dataSize) == 100);
static_assert(sizeof(EffectPipelineRecord) == 32 && sizeof(EffectRenderState) == 64 &&
              offsetof(EffectRenderState, rasterWord) == 40 && offsetof(EffectRenderState, firstStage) == 56);
static_assert(sizeof(EffectVariantRecord) == 8 && sizeof(EffectCreationEntry) == 16 &&
              sizeof(EffectSignatureEntry) == 4 && sizeof(EffectSlotReference) == 4);

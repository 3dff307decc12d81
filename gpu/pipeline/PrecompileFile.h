#pragma once
// The pipeline precompile file "<folder><executable>.pspc": every pipeline the game can build,
// shipped beside the executable. A 192-byte header (magic "PSPC", version 0x0300000a, check value
// of the payload size, payload size, section offsets, record counts and table offsets; every
// offset counts from the payload, which follows the header) before sections of root signatures
// ({32-bit length, bytes} entries), shader blobs (each a compiled-shader container whose length is
// its 32-bit value at byte 24), record tables and the packed-state tables.
//
// ParsePrecompileFile checks every offset, count and length against the bytes it is given before
// anything is read through them, and decodes the records with their parts resolved. Pure: any
// thread. BuildPrecompileFile is the writer (tools and tests).
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kPrecompileFileMagic = 0x43505350;  // "PSPC"
constexpr uint32_t kPrecompileFileVersion = 0x0300000a;
constexpr uint32_t kPrecompileHeaderBytes = 192;
// Any header, table or record that does not hold.
constexpr Result kResultPrecompileFileInvalid = ResultCode(0x96100001);

// Shader stages in the order of the header's section offsets.
enum PrecompileStage : uint32_t { kPrecompileVertex, kPrecompilePixel, kPrecompileGeometry, kPrecompileHull,
                                  kPrecompileDomain, kPrecompileCompute, kPrecompileStageCount };

struct PrecompileBytes {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// One graphics record (kinds 1 to 4) with its parts found in the file.
struct PrecompileGraphicsRecord {
    uint64_t key = 0;
    uint32_t rootSignatureOffset = 0;
    uint8_t kind = 1;
    uint8_t topologyKind = 0;
    uint8_t independentBlend = 0;
    uint8_t blendWordCount = 0;
    uint8_t renderTargetCount = 0;
    uint32_t depthFormat = 0;
    uint32_t renderTargetFormats[8] = {};
    // Input-element words after the group's count word; none for index 0xFFFF.
    const uint8_t* inputElements = nullptr;
    uint32_t inputElementCount = 0;
    uint32_t blendWords[8] = {};
    uint64_t depthStencilWord = 0;
    uint64_t rasterizerWord = 0;
    // By PrecompileStage (vertex to domain); a null blob where the kind has no such stage.
    PrecompileBytes shaders[5];
};

struct PrecompileComputeRecord {
    uint64_t key = 0;
    uint32_t rootSignatureOffset = 0;
    PrecompileBytes shader;
};

struct PrecompileRootSignature {
    uint32_t offset = 0;  // of its length word in the section
    PrecompileBytes bytes;
};

struct PrecompileFileContents {
    uint64_t checkValue = 0;
    uint64_t payloadSize = 0;
    // Graphics records in pipeline order (kind 1 first, then 2, 3 and 4) and the running totals.
    std::vector<PrecompileGraphicsRecord> graphics;
    uint32_t kindTotals[4] = {};  // records of kind 1, 1-2, 1-3, 1-4
    std::vector<PrecompileComputeRecord> compute;
    std::vector<PrecompileRootSignature> rootSignatures;
};

// Only the first 192 bytes: magic, version and check value. 0 or kResultPrecompileFileInvalid.
Result ReadPrecompileHeader(const uint8_t* bytes, uint64_t size, uint64_t* payloadSize, uint64_t* checkValue);
// The whole file; the contents point into `bytes`. 0 or kResultPrecompileFileInvalid.
Result ParsePrecompileFile(const uint8_t* bytes, uint64_t size, PrecompileFileContents* contents);

// What the writer lays out: records name their parts by value; the writer builds the tables.
struct PrecompileSourceGraphics {
    uint64_t key = 0;
    uint32_t rootSignature = 0;  // index into rootSignatures
    uint8_t topologyKind = 5;
    uint8_t independentBlend = 0;
    std::vector<uint32_t> blendWords = {0};
    std::vector<uint32_t> renderTargetFormats;
    uint32_t depthFormat = 0;
    bool hasInputLayout = false;
    std::vector<uint32_t> inputElements;
    uint64_t depthStencilWord = 0;
    uint64_t rasterizerWord = 0;
    // Blobs by stage (vertex, pixel, geometry, hull, domain); the kind follows from which exist.
    std::vector<uint8_t> shaders[5];
};
struct PrecompileSourceCompute {
    uint64_t key = 0;
    uint32_t rootSignature = 0;
    std::vector<uint8_t> shader;
};
struct PrecompileSource {
    std::vector<std::vector<uint8_t>> rootSignatures;
    std::vector<PrecompileSourceGraphics> graphics;
    std::vector<PrecompileSourceCompute> compute;
};
std::vector<uint8_t> BuildPrecompileFile(const PrecompileSource& source);

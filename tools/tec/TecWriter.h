#pragma once
// The content writer of ".tec" effect files: pipelines with their option moduli, passes (render
// states) and per-variant shader-object index lists; creation entries with their bytecode (a
// blob of the shader blob writer, plain or in a "HOPE" container); signatures with their slots;
// static samplers. Tables are laid out in the header's order, each 8-byte aligned. Tests, fuzz
// seeds and the content tools make their effect files here.
#include "render/commands/EffectFileFormat.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TecSlot {
    uint8_t registerIndex = 0;
    uint8_t second = 0;
    std::string name;
};

struct TecSignature {
    // The 48-byte shader-interface description (its first word non-zero for a vertex shader
    // that reads vertex input) and the 4 bytes after the count word.
    std::array<uint8_t, 48> description{};
    uint32_t trailing = 0;
    std::vector<TecSlot> constantBuffers;
    std::vector<TecSlot> resources;
    std::vector<TecSlot> samplers;
    std::vector<TecSlot> unnamed;  // their names are not written
};

struct TecShader {
    uint8_t kind = 0;  // stage slot 0-5
    uint8_t deviceMode = 2;
    uint32_t signature = 0;
    std::vector<uint8_t> bytecode;  // empty: no object
};

struct TecPipeline {
    // m0 > m1 > ...: combinations of options i to n-1 (none: one variant).
    std::vector<uint32_t> moduli;
    std::vector<EffectRenderState> passes;
    // shaderIndices[variant][pass]: shader-object indices from the pass's first stage slot on
    // (then the alternative set when the pass has one). Missing variants or passes get empty lists.
    std::vector<std::vector<std::vector<uint32_t>>> shaderIndices;
};

struct TecStaticSampler {
    std::string name;
    uint32_t descriptor = 0;
};

struct TecContent {
    uint8_t version = kEffectMinimumVersion;
    uint8_t flags = kEffectFlagValid;
    uint32_t valueA = 0;
    uint32_t valueB = 0;
    std::vector<TecPipeline> pipelines;
    std::vector<TecShader> shaders;
    std::vector<TecSignature> signatures;
    std::vector<TecStaticSampler> samplers;
};

std::vector<uint8_t> WriteEffectFile(const TecContent& content);

// A render state whose stages start at `firstStage` and number `stageCount`, the stage mask
// covering them.
EffectRenderState TecStages(uint8_t firstStage, uint8_t stageCount);

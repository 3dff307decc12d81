#pragma once
// TranslationCache: what a render worker last sent to its command context while translating one
// share of a frame, so that a state operation is called only when its value changed. Reset at
// the start of every share (and after a callback packet that asks for it) to values that make
// the first comparison of each fail.
#include <cmath>
#include <cstdint>
#include <cstring>

struct TranslationCache {
    // An address no set or buffer has: the first comparison against it fails.
    static inline const void* const kImpossible = reinterpret_cast<const void*>(uintptr_t{1});

    const void* targets = kImpossible;
    const uint8_t* targetData = nullptr;
    bool haveTargetData = false;
    uint32_t stageMask = 0;
    const void* computeTargets = kImpossible;
    const uint8_t* computeData = nullptr;
    bool haveComputeData = false;
    uint32_t topology = 0;
    uint32_t shadingRate = 0xFFFFFFFFu;
    uint64_t shadingRateImage = 1;
    const void* indexBuffer = kImpossible;
    uint32_t blendWords[8] = {};
    uint32_t blendCount = 8;
    uint32_t blendControl = 0;
    float blendFactor[4] = {};
    uint64_t depthStencilWord = 0;
    uint64_t rasterizerWord = 0;
    int32_t scissor[4] = {};
    bool reversedDepth = false;   // of the set last bound; not reset
    uint32_t depthBiasFormat = 0; // bits 11-12 of the raster word; not reset
    bool commandOverflow = false;

    void Reset()
    {
        targets = kImpossible;
        targetData = nullptr;
        haveTargetData = false;
        stageMask = 0;
        computeTargets = kImpossible;
        computeData = nullptr;
        haveComputeData = false;
        topology = 0;
        shadingRate = 0xFFFFFFFFu;
        shadingRateImage = 1;
        indexBuffer = kImpossible;
        for (uint32_t& word : blendWords)
            word = 0x80000000u;
        blendCount = 8;
        blendControl = 0;
        for (float& component : blendFactor)
            component = std::nanf("");
        depthStencilWord = 0x100001FE0ull;
        rasterizerWord = 0xE000;
        scissor[0] = scissor[1] = 2147483647;
        scissor[2] = scissor[3] = -2147483647 - 1;
    }
};

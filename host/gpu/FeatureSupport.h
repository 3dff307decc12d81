#pragma once
// What a software device answers when asked about its features and about one pixel format.
// Part of the adapter's profile, so tests make an adapter that lacks a feature by editing it.
#include <cstdint>

namespace host::gpu {

// Texture dimensions a format may be used with.
constexpr uint8_t kFormatTexture1D = 0x1;
constexpr uint8_t kFormatTexture2D = 0x2;
constexpr uint8_t kFormatTexture3D = 0x4;
constexpr uint8_t kFormatTextureCube = 0x8;

struct FormatSupport {
    uint8_t planeCount = 1;
    bool typedUavLoad = false;
    bool typedUavStore = false;
    uint8_t textureDimensions = 0;  // kFormatTexture* bits
};

struct FeatureSupport {
    uint32_t tiledResourcesTier = 3;
    uint32_t resourceBindingTier = 3;
    bool rasterizerOrderedViews = true;
    uint32_t conservativeRasterizationTier = 3;
    bool waveOps = true;
    uint32_t waveLaneCountMin = 32;
    uint32_t waveLaneCountMax = 64;
    uint32_t variableShadingRateTier = 2;
    uint32_t shadingRateImageTileSize = 16;
    uint32_t highestShaderModel = 0x67;  // major in the high nibble: 6.7
    // Format answers: typed unordered-access loads and stores of the small float and packed
    // formats, every texture dimension for the three-channel 32-bit formats, and the two planes
    // of the 32-bit depth with 8-bit stencil formats.
    bool typedUavLoadsAndStores = true;
    bool threeChannel32AllDimensions = true;
    bool depthStencilPlanes = true;
};

// The answer for one format under these features.
FormatSupport GetFormatSupport(const FeatureSupport& features, uint32_t format);

}  // namespace host::gpu

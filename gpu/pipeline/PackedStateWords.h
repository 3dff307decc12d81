#pragma once
// The packed fixed-function words and their native descriptions. Enumerated fields are stored
// as the native value minus 1.
//   Blend word (per render target): bit 0 enable; 1-3 colour op; 4-8 source colour; 9-13
//   destination colour; 14-16 alpha op; 17-21 source alpha; 22-26 destination alpha; 27-30
//   write mask.
//   Rasterizer word: 0-1 fill mode (native); 2 culling; 3 cull front faces; 4 scissor; 5 depth
//   clip; 6 multisample; 7 antialiased lines; 8 two-sided pass mode; 9 two-sided: cull front in
//   the first pass; 10 conservative; 11-12 depth class; 16-31 depth bias, 32-47 bias clamp,
//   48-63 slope-scaled bias, each a half-precision number.
//   Depth-stencil word: 0 depth test; 1 depth write; 2-4 depth comparison; 13-15, 16-18, 19-21,
//   22-24 back comparison, fail, depth-fail and pass; 25 stencil; 26-28, 29-31 front comparison
//   and fail; 33 separate back face; 34-36, 37-39 front depth-fail and pass; 40-47 stencil
//   reference; 48-55 read mask; 56-63 write mask.
#include "host/gpu/PipelineState.h"

#include <cstdint>

// `count` words (the first only unless `independent`) into the blend description.
host::gpu::BlendDesc UnpackBlendDesc(const uint32_t* words, uint32_t count, bool independent);
host::gpu::RasterizerDesc UnpackRasterizerDesc(uint64_t word);
host::gpu::DepthStencilDesc UnpackDepthStencilDesc(uint64_t word);
// The primitive topology type of a packed topology kind (1 points, 2 and 4 lines, 5 and 6
// triangles; others undefined).
host::gpu::PrimitiveTopologyType TopologyTypeOfKind(uint32_t kind);

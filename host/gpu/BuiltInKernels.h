#pragma once
// The C++ kernels that stand for the command contexts' 13 built-in shaders, registered under
// these names with the stage they run in. Pixel kernels cover the draw's viewport (within its
// scissor) on render target 0 or the depth target; compute kernels cover their dispatch.
// Bindings: root constants in parameter order, t0 the source, u0 to u3 destinations.
//
//   full-screen vertex, scaled-copy vertex   no work of their own (they place the triangle)
//   colour copy            o0(x, y) = t0(x + c0, y + c1) (c0, c1 signed)
//   depth write            depth(x, y) = t0(x + c0, y + c1).r
//   back buffer 8 / 10     o0(x, y) = t0 sampled at the same relative place, saturated
//   scaled depth A / B     depth over the viewport from t0 scaled to it: A nearest, B the
//                          largest value of the source texels the pixel covers
//   compute copy           u0(x, y, z) = t0(x, y, z) over the groups' 8 x 8 texels from group
//                          (c0, c1) on
//   compute scaling        u0 (c0 x c1 texels, floats) from t0's c2 x c3 region at (c4, c5)
//                          minus a half texel, bilinear
//   mip generation A / B   c3 mips below t0 (c0 x c1 texels) into u0..u3, each texel the
//                          mean of the four below it; B averages in linear light (sRGB data)
//   streaming feedback     one thread per slot i: when bit i of u0 is set and the 16-bit t0[i]
//                          names a record r (not negative), bit r of u1 is set
#include <cstdint>

namespace host::gpu {

inline constexpr const char* kKernelFullScreenVertex = "builtin.fullscreen.vs";
inline constexpr const char* kKernelColourCopy = "builtin.colour_copy.ps";
inline constexpr const char* kKernelDepthWrite = "builtin.depth_write.ps";
inline constexpr const char* kKernelBackBuffer8 = "builtin.back_buffer_8.ps";
inline constexpr const char* kKernelBackBuffer10 = "builtin.back_buffer_10.ps";
inline constexpr const char* kKernelComputeScaling = "builtin.scaling.cs";
inline constexpr const char* kKernelComputeCopy = "builtin.copy.cs";
inline constexpr const char* kKernelScaledCopyVertex = "builtin.scaled_copy.vs";
inline constexpr const char* kKernelScaledDepthA = "builtin.scaled_depth_a.ps";
inline constexpr const char* kKernelScaledDepthB = "builtin.scaled_depth_b.ps";
inline constexpr const char* kKernelMipGenerationA = "builtin.mips_a.cs";
inline constexpr const char* kKernelMipGenerationB = "builtin.mips_b.cs";
inline constexpr const char* kKernelStreamingFeedback = "builtin.streaming_feedback.cs";

constexpr uint32_t kBuiltInKernelCount = 13;

// Registers the 13 kernels (once per process; later calls do nothing). The device does this
// when it is created.
void RegisterBuiltInKernels();

}  // namespace host::gpu

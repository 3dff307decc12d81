#pragma once
// ShaderKernels: the C++ functions that stand for shader code on the software device. A shader
// blob names its kernel (ShaderBlob.h); creating a pipeline checks that every stage's kernel is
// registered for that stage. Registration and lookup from any thread; a kernel stays registered
// for the process's life.
#include "host/gpu/ShaderBlob.h"

#include <cstdint>
#include <string_view>

namespace host::gpu {

class Device;
struct ResolvedDraw;

// What a kernel runs over: the resolved draw or dispatch (its views, targets, root constants,
// viewport and arguments) on the device that runs it. A pixel-stage kernel runs once per draw
// and covers the draw's viewport within its scissor itself; a compute kernel runs once per
// dispatch over `groups`.
struct ShaderKernelInvocation {
    Device* device = nullptr;
    const ResolvedDraw* draw = nullptr;
    uint32_t groups[3] = {};
};

using ShaderKernelFunction = void (*)(const ShaderKernelInvocation& invocation);

struct ShaderKernel {
    const char* name = nullptr;
    uint32_t stageMask = 0;  // bit s: usable in ShaderStage s
    ShaderKernelFunction function = nullptr;
};

// Registers (or widens the stage mask of) the kernel `name`; the name is copied. `function` may
// be null for kernels that only stand for a shader's interface.
void RegisterShaderKernel(std::string_view name, uint32_t stageMask, ShaderKernelFunction function = nullptr);
// The kernel registered under `name`; null when there is none.
const ShaderKernel* FindShaderKernel(std::string_view name);

}  // namespace host::gpu

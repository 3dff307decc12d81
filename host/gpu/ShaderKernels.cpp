#include "host/gpu/ShaderKernels.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace host::gpu {

namespace {

struct KernelRegistry {
    std::mutex mutex;
    std::deque<std::string> names;  // stable storage for the names the kernels point at
    std::unordered_map<std::string_view, ShaderKernel> kernels;
};

KernelRegistry& Kernels()
{
    static KernelRegistry registry;
    return registry;
}

}  // namespace

void RegisterShaderKernel(std::string_view name, uint32_t stageMask, ShaderKernelFunction function)
{
    KernelRegistry& registry = Kernels();
    std::lock_guard lock(registry.mutex);
    auto found = registry.kernels.find(name);
    if (found != registry.kernels.end()) {
        found->second.stageMask |= stageMask;
        if (function != nullptr)
            found->second.function = function;
        return;
    }
    const std::string& stored = registry.names.emplace_back(name);
    registry.kernels.emplace(std::string_view(stored), ShaderKernel{stored.c_str(), stageMask, function});
}

const ShaderKernel* FindShaderKernel(std::string_view name)
{
    KernelRegistry& registry = Kernels();
    std::lock_guard lock(registry.mutex);
    auto found = registry.kernels.find(name);
    return found != registry.kernels.end() ? &found->second : nullptr;
}

}  // namespace host::gpu

#include "gpu/pipeline/PrecompileSetHolder.h"

#include <fstream>

std::string PrecompileSetHolder::PathOf(const std::string& executableFolder, const std::string& executableName)
{
    return executableFolder + executableName + ".pspc";
}

std::unique_ptr<PrecompileSetHolder> PrecompileSetHolder::Initialize(PipelineCache* cache, host::gpu::Device* device,
                                                                     const std::string& path,
                                                                     uint32_t logicalProcessors)
{
    if (path.empty() || !std::ifstream(path, std::ios::binary).is_open())
        return nullptr;
    auto holder = std::make_unique<PrecompileSetHolder>();
    holder->m_set = std::make_unique<PipelinePrecompileSet>();
    holder->m_set->Open(cache, device, path, logicalProcessors);
    if (Failed(holder->m_set->ReadHeader()))
        holder->m_set.reset();
    return holder;
}

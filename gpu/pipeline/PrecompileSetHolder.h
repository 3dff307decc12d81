#pragma once
// PrecompileSetHolder: what the pipeline cache holds of the precompile file "<folder><name>.pspc"
// beside the executable. A missing or unreadable file gives no holder (the run goes on without
// precompiling or preloading); a file whose header does not match gives a holder without a set
// (reported 0x96100001). Owned by the PipelineCache from Initialize to Shutdown.
#include "gpu/pipeline/PipelinePrecompileSet.h"

#include <memory>
#include <string>

class PipelineCache;

class PrecompileSetHolder {
public:
    // The file's path: the executable's folder, its name and ".pspc".
    static std::string PathOf(const std::string& executableFolder, const std::string& executableName);
    // Builds the path, creates the set, opens it and checks its header (the set is destroyed on
    // failure); null when the file cannot be read at all.
    static std::unique_ptr<PrecompileSetHolder> Initialize(PipelineCache* cache, host::gpu::Device* device,
                                                           const std::string& path, uint32_t logicalProcessors);

    PipelinePrecompileSet* Set() const { return m_set.get(); }
    // The set's check value; 0 without a set.
    uint64_t CheckValue() const { return m_set != nullptr ? m_set->CheckValue() : 0; }

private:
    std::unique_ptr<PipelinePrecompileSet> m_set;
};

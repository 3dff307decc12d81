#pragma once
// ShaderPipelineMap: the pipelines looked up through one vertex or compute shader, by pipeline
// key. Its entries hold no references of their own: each stands for the reference the pipeline
// cache took when it was added. Guarded by the cache's program lock of the map.
#include <cstdint>
#include <map>

namespace host::gpu {
class PipelineState;
}

struct ShaderPipelineMap {
    std::map<uint64_t, host::gpu::PipelineState*> pipelines;
    bool compute = false;
};

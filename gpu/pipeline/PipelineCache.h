#pragma once
// PipelineCache: the process's graphics and compute pipelines. A pipeline description (root
// signature, stage shaders, input elements, packed state) becomes a 64-bit key; one pipeline is
// shared per key with a reference count; a missing pipeline is loaded from the pipeline library
// or else compiled and stored there. A pipeline already seen through a shader is found in that
// shader's own map under one of 16 program locks; the shared buckets are split 32 ways
// (graphics) and 8 (compute) by the low key bits. Lock order: program lock, then bucket lock.
// Used by every render worker and compile thread at once. Made on first use; Initialize gives
// it the native device and its library, kept in a file between runs (PipelineLibraryFile.h).
// The library is replaced (SaveLibrary) only under the library lock that every library load and
// store holds shared, so no load ever sees a library whose bytes are gone.
#include "gpu/pipeline/PipelineLibraryFile.h"
#include "gpu/pipeline/RootSignatureRecord.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace host::gpu {
struct ComputePipelineDesc;
class Device;
struct GraphicsPipelineDesc;
class PipelineLibrary;
class PipelineState;
}  // namespace host::gpu

class GpuShader;
class PipelinePrecompileSet;
class PrecompileSetHolder;
struct PipelineStateBlock;
struct ShaderPipelineMap;

// The name a pipeline is stored under: the key as 16 lower-case hexadecimal digits, most
// significant first, and a terminating zero.
void FormatPipelineName(uint64_t key, wchar_t (&name)[17]);

class PipelineCache {
public:
    static constexpr uint32_t kGraphicsBuckets = 32;
    static constexpr uint32_t kComputeBuckets = 8;
    static constexpr uint32_t kProgramLocks = 16;

    PipelineCache();
    ~PipelineCache();
    PipelineCache(const PipelineCache&) = delete;
    PipelineCache& operator=(const PipelineCache&) = delete;

    // The process's cache, made on first use.
    static PipelineCache& Instance();

    // Sets the cache up. With a native device the cache makes its pipeline library: from the file
    // at `location` when it holds a valid one (else the file is deleted and made afresh, with an
    // empty library), or empty without a location. False when no library can be made, or when
    // the device refuses libraries over valid stored data (kUnsupported; the file is then left
    // as it was). The flag is the precompile mode, used with a location naming the executable's
    // folder: 0 no precompile file; 1 use it and accept only a library built against it; 2 use
    // it whatever the library was built against; 3 use it and start with an empty library. With
    // a stored library the precompile set preloads at once; with a new one it compiles when the
    // start-up screen starts its workers, and SaveLibrary then starts the preloads.
    bool Initialize(uint8_t flag, host::gpu::Device* device = nullptr, DeviceErrorReport report = {},
                    const PipelineLibraryLocation* location = nullptr);
    // Waits for the precompile set's compile workers, writes the library into its file and
    // continues with a library made over the new bytes; the set's preload workers start after.
    // The new file is written and its library made before the old one is replaced; when any
    // step fails the old library and its file stay as they were. False when nothing was written.
    bool SaveLibrary();
    // Stops the preload workers (draining their requests), releases every pipeline once, writes
    // the library into its file and releases it, then the precompile set.
    void Shutdown();

    bool IsInitialized() const { return m_initialized; }
    uint8_t Flag() const { return m_flag; }
    host::gpu::PipelineLibrary* Library() const { return m_library; }
    const PipelineLibraryFile& LibraryFile() const { return m_file; }
    // The precompile set (null without a precompile file or with one whose header is wrong).
    PipelinePrecompileSet* PrecompileSet() const;

    // The pipeline for the block through the vertex shader's map; null when it cannot be had
    // (a library out of memory, or a failed compile, which is reported).
    host::gpu::PipelineState* GetGraphicsPipeline(ShaderPipelineMap& vertexMap, const RootSignatureRecord& rootSignature,
                                                  const PipelineStateBlock& block);
    // The compute pipeline for the key (ComputeComputePipelineKey); null as above.
    host::gpu::PipelineState* GetComputePipeline(const RootSignatureRecord& rootSignature, uint64_t key,
                                                 const GpuShader& shader);
    // A compute shader's own lookup: its map first, the buckets on a miss.
    host::gpu::PipelineState* GetShaderComputePipeline(GpuShader& shader, const RootSignatureRecord& rootSignature);
    // Drops the references a shader's map stands for (the shader is going away) and empties it.
    void ReleasePipelines(ShaderPipelineMap& map);
    // Stores a compiled pipeline in the library under its name.
    void StoreInLibrary(uint64_t key, host::gpu::PipelineState* pipeline);

    // Preloading: the library's pipeline of `key` (no compile) gets a reference in its bucket,
    // inserted with one when absent; nothing when the library does not hold it.
    void PreloadGraphics(uint64_t key, const host::gpu::GraphicsPipelineDesc& desc);
    void PreloadCompute(uint64_t key, const host::gpu::ComputePipelineDesc& desc);
    // Drops a preloaded reference; the last one releases the pipeline and erases its entry.
    void ReleasePreloaded(uint64_t key, bool compute);

    // The references the bucket entry of `key` holds (0 when absent); for checks.
    uint64_t References(uint64_t key, bool compute) const;

private:
    struct Entry {
        uint64_t references = 0;
        host::gpu::PipelineState* pipeline = nullptr;
    };
    using Bucket = std::unordered_map<uint64_t, Entry>;

    std::mutex& ProgramLock(const ShaderPipelineMap& map);
    template <class Desc, class Load>
    void Preload(uint32_t bucket, uint64_t key, const Desc& desc, Load load);
    host::gpu::PipelineState* CreateGraphics(uint64_t key, const RootSignatureRecord& rootSignature,
                                             const PipelineStateBlock& block);
    host::gpu::PipelineState* CreateCompute(uint64_t key, const RootSignatureRecord& rootSignature,
                                            const GpuShader& shader);
    void ClearBuckets();
    // `stored`: whether the library came from the file's bytes (else it starts empty).
    bool OpenLibrary(const PipelineLibraryLocation& location, bool* stored);
    // Loads the precompile set's tables after the library exists (compile needed for a new one).
    void LoadPrecompileSet(bool stored);
    uint64_t PrecompileCheckValue() const;
    void WriteLibraryAtShutdown();
    bool WriteAndReplaceLibrary();

    bool m_initialized = false;
    uint8_t m_flag = 0;
    host::gpu::Device* m_device = nullptr;
    host::gpu::PipelineLibrary* m_library = nullptr;
    mutable std::shared_mutex m_libraryLock;
    PipelineLibraryFile m_file;
    std::unique_ptr<PrecompileSetHolder> m_precompile;
    DeviceErrorReport m_report;
    std::mutex m_programLocks[kProgramLocks];
    mutable std::mutex m_bucketLocks[kGraphicsBuckets + kComputeBuckets];
    Bucket m_buckets[kGraphicsBuckets + kComputeBuckets];
};

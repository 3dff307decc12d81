#pragma once
// PipelinePrecompileSet: the pipelines of the precompile file (PrecompileFile.h) made ready for
// the driver. On a first run (a new pipeline library) compile workers build every listed pipeline
// and store it in the library while the start-up screen shows the progress; on later runs preload
// workers load from the library, ahead of first use, the pipelines that use a shader as soon as
// the shader object exists, and drop those references when it is destroyed. Requests go to 40
// queues (32 graphics by vertex-shader id, 8 compute by compute-shader id), one lock each; a
// queue lock is held while its requests are handled and the cache's bucket locks are taken
// inside it. Owned by the device; Release at shutdown after the workers have stopped.
#include "gpu/pipeline/PrecompileFile.h"
#include "host/gpu/PipelineState.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace host::gpu {
class Device;
class RootSignature;
}  // namespace host::gpu

class PipelineCache;

class PipelinePrecompileSet {
public:
    static constexpr uint32_t kGraphicsQueues = 32;
    static constexpr uint32_t kComputeQueues = 8;
    static constexpr uint32_t kQueueCount = kGraphicsQueues + kComputeQueues;
    static constexpr uint32_t kReleaseBit = 0x80000000u;
    static constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

    PipelinePrecompileSet() = default;
    ~PipelinePrecompileSet()
    {
        StopPreloadWorkers();
        Release();
    }
    PipelinePrecompileSet(const PipelinePrecompileSet&) = delete;
    PipelinePrecompileSet& operator=(const PipelinePrecompileSet&) = delete;

    // Keeps the path, the cache and the device; one compile worker per logical processor (1 to
    // 64) and up to 8 preload workers (both 1 when the count is unknown, 0).
    void Open(PipelineCache* cache, host::gpu::Device* device, const std::string& path, uint32_t logicalProcessors);
    // The first 192 bytes: kResultPrecompileFileInvalid (reported) for a wrong magic, version or
    // check value or a file that cannot be read.
    Result ReadHeader();
    // Reads and checks the whole file, creates its root signatures and prepares every pipeline
    // description. kResultPrecompileFileInvalid for any fault of the file or its root signatures.
    Result Load(bool compileNeeded);
    void Release();

    void StartCompileWorkers();
    // Waits for the compile workers (they end when no pipeline is left) and clears the need.
    void StopCompileWorkers();
    void StartPreloadWorkers();
    // Stops the compile workers, then the preload workers, then drains every queue here.
    void StopPreloadWorkers();

    void QueueGraphicsPreload(uint32_t shaderId) { Queue(shaderId, false, 0); }
    void QueueComputePreload(uint32_t shaderId) { Queue(shaderId, true, 0); }
    void QueueGraphicsRelease(uint32_t shaderId) { Queue(shaderId, false, kReleaseBit); }
    void QueueComputeRelease(uint32_t shaderId) { Queue(shaderId, true, kReleaseBit); }
    // One preload pass of worker `worker` (32 or more: a caller that drains, never waits).
    void RunPreloadPass(uint32_t worker, uint32_t limit);

    // Compiled and total pipelines while compiling is needed and under way (or not yet begun).
    bool GetProgress(uint32_t* done, uint32_t* total) const;

    bool CompileNeeded() const { return m_compileNeeded; }
    uint32_t CompileWorkerCount() const { return m_compileWorkerCount; }
    uint32_t PreloadWorkerCount() const { return m_preloadWorkerCount; }
    uint64_t CheckValue() const { return m_checkValue; }
    uint32_t PipelineTotal() const { return m_total; }
    const PrecompileFileContents& Contents() const { return m_contents; }
    // The length of request queue `queue` (for checks).
    size_t QueueLength(uint32_t queue);

private:
    struct RequestQueue {
        std::mutex lock;
        std::deque<uint32_t> requests;
        size_t lengthAfterLastPass = 0;
    };

    void Queue(uint32_t shaderId, bool compute, uint32_t releaseBit);
    bool DrainQueue(uint32_t queue, uint32_t limit);
    void HandleRequest(uint32_t queue, uint32_t request);
    void CompileWorker();
    void PreloadWorker(uint32_t index);

    PipelineCache* m_cache = nullptr;
    host::gpu::Device* m_device = nullptr;
    std::string m_path;
    uint32_t m_compileWorkerCount = 1;
    uint32_t m_preloadWorkerCount = 1;
    uint64_t m_checkValue = 0;
    uint64_t m_payloadSize = 0;

    std::vector<uint8_t> m_bytes;
    PrecompileFileContents m_contents;
    std::vector<host::gpu::InputElementDesc> m_inputElements;
    std::map<uint32_t, host::gpu::RootSignature*> m_rootSignatures;
    std::vector<host::gpu::GraphicsPipelineDesc> m_graphics;
    std::vector<host::gpu::ComputePipelineDesc> m_compute;
    std::unordered_multimap<uint32_t, uint32_t> m_graphicsByShader;
    std::unordered_multimap<uint32_t, uint32_t> m_computeByShader;
    uint32_t m_total = 0;

    RequestQueue m_queues[kQueueCount];
    std::atomic<uint32_t> m_nextToCompile{0};
    std::atomic<uint32_t> m_compiled{0};
    std::atomic<uint32_t> m_passCounter{0};
    std::atomic<uint32_t> m_idleMask{0};
    bool m_compileNeeded = false;

    std::vector<std::thread> m_compileWorkers;
    std::vector<std::thread> m_preloadWorkers;
    std::atomic<bool> m_stopPreload{false};
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_wakeSet = false;
};

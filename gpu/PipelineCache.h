#pragma once
// PipelineCache: the compiled graphics and compute pipelines of the process, kept across device
// restarts and stored in a pipeline library. Created once for the process by the first native
// device; for now it keeps only its start-up flag, the lookups are not built yet. Main thread.
#include <cstdint>

class PipelineCache {
public:
    // The process's cache, made on first use.
    static PipelineCache& Instance();

    // Sets the cache up; the flag asks for the precompiled pipelines to be loaded.
    bool Initialize(uint8_t flag);
    void Shutdown();

    bool IsInitialized() const { return m_initialized; }
    uint8_t Flag() const { return m_flag; }

private:
    bool m_initialized = false;
    uint8_t m_flag = 0;
};

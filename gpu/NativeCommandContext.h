#pragma once
// NativeCommandContext: one render worker's translator of command packets into native command
// list calls, with its caches and its share of the frame's upload memory. Owned by the GPU
// device, one per render worker, made at start-up. For now it keeps only its worker index and
// upload memory; packets are not translated yet. Used by its own worker only.
#include <cstdint>

class NativeCommandContext {
public:
    // Takes the worker's index and its frame upload memory; false without that memory.
    bool Initialize(uint32_t workerIndex, uint8_t* uploadMemory, uint32_t uploadSize);

    uint32_t WorkerIndex() const { return m_workerIndex; }
    uint8_t* UploadMemory() const { return m_uploadMemory; }
    uint32_t UploadSize() const { return m_uploadSize; }

private:
    uint32_t m_workerIndex = 0;
    uint8_t* m_uploadMemory = nullptr;
    uint32_t m_uploadSize = 0;
};

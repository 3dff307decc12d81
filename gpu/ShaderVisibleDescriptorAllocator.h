#pragma once
// ShaderVisibleDescriptorAllocator: the descriptor heaps the GPU reads bindings from, handed out
// to the render workers in chunks each frame. Owned by the GPU device, created with the native
// device and released with it. For now it keeps only what start-up and the frame begin give it;
// the heaps themselves are not built yet. Main thread.
#include <cstdint>

class ShaderVisibleDescriptorAllocator {
public:
    // Sizes the allocator for the render workers and the resource descriptors of a frame; false
    // when either is zero.
    bool Initialize(uint32_t workerCount, uint32_t resourceDescriptorCount);
    // Called once per frame by the device.
    void BeginFrame(uint64_t frameNumber, uint32_t defaultSamplerWord);

    uint32_t WorkerCount() const { return m_workerCount; }
    uint32_t ResourceDescriptorCount() const { return m_resourceDescriptorCount; }
    uint64_t FrameNumber() const { return m_frameNumber; }

private:
    uint32_t m_workerCount = 0;
    uint32_t m_resourceDescriptorCount = 0;
    uint32_t m_defaultSamplerWord = 0;
    uint64_t m_frameNumber = 0;
};

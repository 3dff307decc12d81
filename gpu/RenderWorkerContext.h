#pragma once
// RenderWorkerContext: what one render worker translates with: its index, the frame's upload ring
// and its native command context. Made at start-up, one per render worker, released at shutdown.
// Used by its own worker only.
#include "gpu/NativeCommandContext.h"

#include <cstdint>
#include <memory>

class RenderWorkerContext {
public:
    RenderWorkerContext(uint32_t worker, uint8_t* uploadBase, uint32_t uploadSize)
        : m_worker(worker), m_uploadBase(uploadBase), m_uploadSize(uploadSize)
    {
    }

    // Makes and initialises the native command context; false when it cannot be made.
    bool CreateNativeContext();

    uint32_t Worker() const { return m_worker; }
    uint8_t* UploadBase() const { return m_uploadBase; }
    uint32_t UploadSize() const { return m_uploadSize; }
    NativeCommandContext* NativeContext() const { return m_native.get(); }
    // Frames this worker translated.
    uint64_t TranslatedFrames() const { return m_translated; }
    void CountTranslation() { ++m_translated; }
    // Packets of the merged list this worker has taken.
    uint64_t TranslatedPackets() const { return m_packets; }
    void CountPacket() { ++m_packets; }

private:
    uint32_t m_worker;
    uint8_t* m_uploadBase;
    uint32_t m_uploadSize;
    std::unique_ptr<NativeCommandContext> m_native;
    uint64_t m_translated = 0;
    uint64_t m_packets = 0;
};

#pragma once
// RenderWorkerContext: what one render worker translates with: its index, the frame's upload
// ring, its native command context and the cache of what it last sent to a context, so that a
// share of the frame's merged packet list calls each state operation only when its value
// changed. Made at start-up, one per render worker, released at shutdown. Used by its own
// worker only.
#include "gpu/CommandContext.h"
#include "gpu/NativeCommandContext.h"
#include "gpu/PendingReadbacks.h"
#include "gpu/TranslationCache.h"

#include <cstdint>
#include <memory>

struct DrawStateBlock;

class RenderWorkerContext {
public:
    // Queues a window's present after its back-buffer copy (the device's present list).
    struct PresentRequest {
        void (*function)(void* context, const void* window) = nullptr;
        void* context = nullptr;
    };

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
    void SetPresentRequest(PresentRequest request) { m_present = request; }
    void SetBarrierBatchHolder(void* holder) { m_barrierBatchHolder = holder; }

    // Translates this worker's share of `frame` (of `workers` workers) through `context`: begins
    // its list (a refusal still arrives at the end's wait, and nothing is translated), resets the
    // cache, sets the default state, translates every packet of the share, copies the main
    // window into its back buffer when this is the last worker, completes readbacks and ends the
    // list. False when the list could not be begun.
    bool Translate(CommandContext& context, const TranslationFrame& frame, uint32_t workers);
    // One packet: its state (draws and dispatches) and its operation.
    void TranslatePacket(CommandContext& context, const void* packet);
    // The context resets its own state, then the cache forgets everything (the two depth flags
    // of the last targets stay).
    void ResetCache(CommandContext& context);
    void SetDefaultState(CommandContext& context);
    void ApplyState(CommandContext& context, const DrawStateBlock& state, uint32_t a, uint32_t b);
    void ApplyComputeState(CommandContext& context, const void* set, const uint8_t* viewData,
                           const uint8_t* bindingTable);
    const TranslationCache& Cache() const { return m_cache; }
    // The worker's read-back requests between their packets and their callbacks; completed
    // after each translated share.
    PendingReadbacks& Readbacks() { return m_readbacks; }
    void CompleteReadbacks() { m_readbacks.Complete(); }

private:
    void ApplyBlend(CommandContext& context, const DrawStateBlock& state);
    void ApplyDepthStencil(CommandContext& context, uint64_t word);
    void ApplyRasterizer(CommandContext& context, uint64_t word);
    bool UavDataDiffers(const void* set, const uint8_t* data, const uint8_t* cached, bool haveCached,
                        const CommandContext& context) const;

    uint32_t m_worker;
    uint8_t* m_uploadBase;
    uint32_t m_uploadSize;
    std::unique_ptr<NativeCommandContext> m_native;
    uint64_t m_translated = 0;
    uint64_t m_packets = 0;
    TranslationCache m_cache;
    PendingReadbacks m_readbacks;
    PresentRequest m_present;
    void* m_barrierBatchHolder = nullptr;
};

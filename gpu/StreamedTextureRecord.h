#pragma once
// StreamedTextureRecord: the streaming state of one reserved texture whose top mip is streamed in
// and out of the tiled streaming manager's tile heap. Records live in the manager's record
// region and are made by the texture; the state word and the stamp word pack several fields.
// The bindless table reads the top-mip-unusable flag every frame to clamp the texture's views and
// publishes the record's index for shaders. The words are changed atomically.
#include <atomic>
#include <cstdint>

class GpuTextureImpl;
namespace host::gpu {
class Resource;
}

struct StreamedTextureRecord {
    static constexpr uint32_t kStateShift = 40;
    static constexpr uint32_t kUnusableShift = 48;
    static constexpr uint32_t kUsageShift = 56;
    static constexpr uint32_t kIndexShift = 40;
    static constexpr uint64_t kStampFrameMask = (uint64_t{1} << 40) - 1;

    // Streaming states: new (no source seen yet); top mip unwanted since the stamp; not resident;
    // tiles mapped (or a read failed), waiting for the mapping and a read slot; read requested;
    // read; resident and wanted; the texture is being destroyed.
    static constexpr uint32_t kStateNew = 0;
    static constexpr uint32_t kStateUnwanted = 1;
    static constexpr uint32_t kStateNotResident = 2;
    static constexpr uint32_t kStateMapped = 3;
    static constexpr uint32_t kStateReadRequested = 4;
    static constexpr uint32_t kStateRead = 5;
    static constexpr uint32_t kStateResident = 6;
    static constexpr uint32_t kStateDestroying = 7;

    // A new record: state 0, top mip unusable, not wanted by the last pass, no tiles.
    explicit StreamedTextureRecord(GpuTextureImpl* owner = nullptr, uint16_t index = 0)
        : texture(owner),
          stateWord(uint64_t{1} << kUnusableShift | uint64_t{255} << kUsageShift),
          stampWord(uint64_t{index} << kIndexShift)
    {
    }

    // Streaming state (bits 40-43 of the state word).
    uint32_t State() const { return static_cast<uint32_t>(stateWord.load(std::memory_order_acquire) >> kStateShift) & 0xF; }
    // 1 while mip 0 may not be sampled, 0 once it is resident and wanted.
    uint8_t TopMipUnusable() const
    {
        return static_cast<uint8_t>(stateWord.load(std::memory_order_acquire) >> kUnusableShift);
    }
    void SetTopMipUnusable(uint8_t unusable) { SetByte(kUnusableShift, unusable); }
    void SetState(uint32_t state)
    {
        uint64_t word = stateWord.load(std::memory_order_relaxed);
        while (!stateWord.compare_exchange_weak(word, (word & ~(uint64_t{0xF} << kStateShift)) | uint64_t{state & 0xF} << kStateShift,
                                                std::memory_order_acq_rel)) {
        }
    }
    // The record's index in the record region (bits 40-55 of the stamp word).
    uint16_t Index() const { return static_cast<uint16_t>(stampWord.load(std::memory_order_acquire) >> kIndexShift); }

    GpuTextureImpl* texture;
    std::atomic<uint64_t> stateWord;
    std::atomic<uint64_t> stampWord;
    std::atomic<void*> streamingSource{nullptr};
    int32_t lowMipRange = -1;
    uint32_t lowMipTileCount = 0;
    int32_t topMipRange = -1;
    uint32_t topMipTileCount = 0;
    uint64_t mappingSequence = ~uint64_t{0};
    // The reserved resource whose tiles the record maps (its texture's first copy).
    host::gpu::Resource* resource = nullptr;

    // Written every frame for every record: the locked write only when the byte changes.
    void SetUsage(uint8_t usage)
    {
        if (Usage() != usage)
            SetByte(kUsageShift, usage);
    }
    uint8_t Usage() const { return static_cast<uint8_t>(stateWord.load(std::memory_order_acquire) >> kUsageShift); }
    // Frame counter value when the record last became unwanted (bits 0-39 of the stamp word).
    uint64_t Stamp() const { return stampWord.load(std::memory_order_acquire) & kStampFrameMask; }
    void SetStamp(uint64_t frame)
    {
        uint64_t word = stampWord.load(std::memory_order_relaxed);
        while (!stampWord.compare_exchange_weak(word, (word & ~kStampFrameMask) | (frame & kStampFrameMask),
                                                std::memory_order_acq_rel)) {
        }
    }

private:
    void SetByte(uint32_t shift, uint8_t value)
    {
        uint64_t word = stateWord.load(std::memory_order_relaxed);
        while (!stateWord.compare_exchange_weak(word, (word & ~(uint64_t{0xFF} << shift)) | uint64_t{value} << shift,
                                                std::memory_order_acq_rel)) {
        }
    }
};

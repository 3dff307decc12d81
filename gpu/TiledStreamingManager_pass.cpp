// The tiled streaming manager's frame pass: the records that existed at the frame start are
// examined 64 at a time from bit sets, their top mips mapped, read, kept or evicted.
#include "gpu/TiledStreamingManager.h"

#include "gpu/GpuBuffer.h"
#include "gpu/GpuView.h"
#include "gpu/GpuWorkerHolder.h"
#include "gpu/NativeGpuDevice.h"
#include "gpu/StreamedTextureRecord.h"
#include "host/gpu/Fence.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/memory/MemoryManager.h"

#include <algorithm>

void TiledStreamingManager::BeginFrameFeedback(const uint64_t* feedback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_passRecordCount = kRecordCount;
    m_passWordCount = kWordCount;
    {
        std::lock_guard<std::mutex> records(m_recordLock);
        for (uint32_t w = 0; w < kWordCount; ++w)
            m_freeSnapshot[w] = m_recordFree[w];
    }
    m_mappedFeedback = feedback;
    if (feedback == nullptr && m_feedbackView != nullptr && m_feedbackView->Resource() != nullptr) {
        m_mappedBuffer = m_feedbackView->Resource();
        m_mappedFeedback = static_cast<const uint64_t*>(GpuBuffer::Map(m_mappedBuffer, 1));
        if (m_mappedFeedback == nullptr)
            m_mappedBuffer = nullptr;
    }
    m_passStarted = true;
    if (m_threadStarted)
        m_frameReady.Set();
    ++m_frameCounter;
    m_outstandingSnapshot = m_outstandingBytes.load(std::memory_order_acquire);
}

void TiledStreamingManager::WaitForPass()
{
    if (!m_passStarted)
        return;
    if (m_threadStarted)
        m_passDone.Wait();
    else
        RunPass();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_mappedBuffer != nullptr)
        GpuBuffer::Unmap(m_mappedBuffer);
    m_mappedBuffer = nullptr;
    m_mappedFeedback = nullptr;
    m_passStarted = false;
}

void TiledStreamingManager::Run()
{
    if (MemoryManager* memory = GetMemoryManager())
        for (uint32_t channel = 0; channel < 4; ++channel)
            memory->BindThreadChannel(channel, 0, false);
    while (!IsStopRequested()) {
        m_frameReady.Wait();
        if (IsStopRequested())
            break;
        RunPass();
        m_passDone.Set();
    }
}

bool TiledStreamingManager::ReadJobIdle() const
{
    return !m_readJobStarted || m_readJob.IsDone();
}

void TiledStreamingManager::RunPass()
{
    std::lock_guard<std::mutex> lock(m_lock);
    bool readsAllowed = false;
    if (ReadJobIdle()) {
        CompleteReads();
        readsAllowed = true;
    }
    for (uint32_t w = 0; w < m_passWordCount; ++w)
        PassWord(w, readsAllowed);
    if (readsAllowed && m_pendingCount != 0) {
        JobWorkerPool* pool = GpuWorkerHolder::Get() != nullptr ? GpuWorkerHolder::Get()->Pool() : nullptr;
        if (m_readJobStarted)
            m_readJob.Rearm();
        m_readJobStarted = true;
        if (pool == nullptr || !pool->Push(&m_readJob))
            m_readJob.Run();
    }
}

void TiledStreamingManager::PassWord(uint32_t w, bool readsAllowed)
{
    uint64_t existing = ~m_freeSnapshot[w];
    const uint32_t lastBits = m_passRecordCount - w * 64;
    if (lastBits < 64)
        existing &= (uint64_t{1} << lastBits) - 1;
    m_freeSnapshot[w] = ~uint64_t{0};
    if (existing == 0)
        return;
    // The record step may set a record's loading bit; the word is read once and followed here.
    uint64_t loading = std::atomic_ref<uint64_t>(m_loadingBits.Words()[w]).load(std::memory_order_acquire);
    std::atomic_ref<uint64_t> loadingWord(m_loadingBits.Words()[w]);
    const uint64_t controlled = std::atomic_ref<uint64_t>(m_controlledBits.Words()[w]).load(std::memory_order_acquire);
    const uint64_t feedback = m_mappedFeedback != nullptr ? m_mappedFeedback[w] : 0;
    uint64_t released = m_releaseBits[w].load(std::memory_order_acquire);
    while (!m_releaseBits[w].compare_exchange_weak(released, released & ~existing, std::memory_order_acq_rel)) {
    }
    released &= existing;
    const uint64_t completedMapping = m_device != nullptr && m_device->GetTileMappingFence() != nullptr
                                          ? m_device->GetTileMappingFence()->GetCompletedValue()
                                          : ~uint64_t{0};
    for (uint64_t bits = existing; bits != 0; bits &= bits - 1) {
        const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(bits));
        const uint64_t mask = uint64_t{1} << bit;
        StreamedTextureRecord* record = Record(w * 64 + bit);
        if ((released & mask) != 0) {
            if ((loading & mask) != 0)
                loadingWord.fetch_and(~mask);
            FreeRecord(record);
            continue;
        }
        if (record->State() == StreamedTextureRecord::kStateDestroying) {
            if ((loading & mask) != 0)
                loadingWord.fetch_and(~mask);
            continue;
        }
        record->SetUsage((feedback & mask) != 0 ? 0 : 255);
        if (RecordStep(*record, m_frameCounter, (controlled & mask) != 0))
            loading |= mask;
        if ((loading & mask) != 0 && completedMapping >= record->mappingSequence &&
            readsAllowed && m_pendingCount < kRequestCount) {
            void* source = record->streamingSource.exchange(nullptr, std::memory_order_acq_rel);
            if (source != nullptr) {
                if (m_readCallback && m_readCallback(record, source) >= 0)
                    record->SetState(StreamedTextureRecord::kStateReadRequested);
                record->streamingSource.store(source, std::memory_order_release);
            }
        }
    }
}

bool TiledStreamingManager::RecordStep(StreamedTextureRecord& record, uint64_t frame, bool controlled)
{
    void* source = record.streamingSource.load(std::memory_order_acquire);
    if (source == nullptr)
        return false;
    uint32_t state = record.State();
    if (state == StreamedTextureRecord::kStateNew) {
        state = StreamedTextureRecord::kStateNotResident;
        record.SetState(state);
    }
    uint8_t usage = controlled ? record.Usage() : 0;
    if (usage >= 254)
        usage = 2;
    const uint64_t bytes = uint64_t{record.topMipTileCount} * kTileSize;
    const bool keep = m_predicate ? m_predicate(source, usage, state == StreamedTextureRecord::kStateNotResident, bytes)
                                  : DefaultResidencyPredicate(source, usage, state == StreamedTextureRecord::kStateNotResident, bytes);
    if (keep) {
        if (state == StreamedTextureRecord::kStateUnwanted || state == StreamedTextureRecord::kStateRead) {
            record.SetState(StreamedTextureRecord::kStateResident);
            record.SetTopMipUnusable(0);
        } else if (state == StreamedTextureRecord::kStateNotResident && record.topMipTileCount > 0) {
            const int32_t range = AllocateTiles(record.topMipTileCount);
            if (range != -1) {
                const uint64_t value = MapTopMip(record, range);
                m_outstandingBytes.fetch_sub(static_cast<int64_t>(bytes), std::memory_order_acq_rel);
                record.topMipRange = range;
                record.mappingSequence = std::max(record.mappingSequence == ~uint64_t{0} ? 0 : record.mappingSequence,
                                                  value);
                record.SetState(StreamedTextureRecord::kStateMapped);
                const uint32_t index = record.Index();
                std::atomic_ref<uint64_t>(m_loadingBits.Words()[index / 64]).fetch_or(uint64_t{1} << (index % 64));
                return true;
            }
        }
        return false;
    }
    if (state == StreamedTextureRecord::kStateUnwanted || state == StreamedTextureRecord::kStateRead) {
        if (record.Stamp() + kEvictAfterFrames < frame && EvictTopMip(&record) != 0)
            record.SetState(StreamedTextureRecord::kStateNotResident);
    } else if (state == StreamedTextureRecord::kStateResident) {
        record.SetStamp(frame);
        record.SetState(StreamedTextureRecord::kStateUnwanted);
        record.SetTopMipUnusable(1);
    }
    return false;
}

uint64_t TiledStreamingManager::MapTopMip(StreamedTextureRecord& record, int32_t range)
{
    if (m_device == nullptr || record.resource == nullptr)
        return 0;
    const host::gpu::TiledResourceCoordinate at{};
    const host::gpu::TileRegionSize size{record.topMipTileCount, 0, 0, 0, 0};
    const uint32_t flags = 0;
    const uint32_t start = static_cast<uint32_t>(range);
    const uint32_t count = record.topMipTileCount;
    return m_device->UpdateTileMappings(record.resource, 1, &at, &size, m_heap, 1, &flags, &start, &count);
}

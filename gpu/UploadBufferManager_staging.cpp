// Per-frame staging: the records of resources with one GPU copy per frame parity, and the pass
// that copies each record's current upload half into the GPU copy of that parity every frame.
#include "gpu/UploadBufferManager.h"

#include "gpu/GpuDeviceBase.h"
#include "gpu/StagingRecord.h"
#include "gpu/UploadBufferManagerPage.h"
#include "gpu/format/GpuSizeRules.h"
#include "host/gpu/Allocator.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace {
constexpr uint32_t kStagingWords = UploadBufferManager::kStagingRecords / 64;
}  // namespace

// The staging pass records into one copy list per worker. With a job pool each worker's round
// is a job on the pool (the first round overlaps the frame's work until the mid-frame finish
// waits for it); without one, the single worker's rounds run on the calling thread.
struct UploadBufferManager::Staging {
    enum State : uint8_t { kNeverStarted = 0, kFirstRound = 1, kSecondRound = 2, kFinished = 3 };

    StagingRecord records[kStagingRecords];
    // The record region's block bits (1 = free), under `lock`.
    uint64_t freeBits[kStagingWords];
    mutable std::mutex lock;
    uint64_t snapshot[kStagingWords] = {};
    std::atomic<uint64_t> retiring[kStagingWords] = {};
    std::atomic<uint64_t> release[kStagingWords] = {};
    std::atomic<uint32_t> wordCounter{0};
    uint32_t wordCount = kStagingWords;
    uint32_t passParity = 0;
    uint64_t passFrame = 0;  // selects the allocators the first round resets
    uint8_t state = kNeverStarted;
    // Set when the last round closed the lists; cleared when they are executed.
    bool listsReady = false;
    std::vector<std::array<host::gpu::CommandAllocator*, 3>> allocators;
    std::vector<host::gpu::CommandList*> lists;
    JobWorkerPool* pool = nullptr;
    std::vector<std::unique_ptr<EventJob>> jobs;
    bool jobsOut = false;

    Staging()
    {
        for (uint64_t& word : freeBits)
            word = ~uint64_t{0};
    }
    ~Staging() { jobs.clear(); }  // each waits for itself while running
    uint32_t IndexOf(const StagingRecord* record) const { return static_cast<uint32_t>(record - records); }
    bool Owns(const StagingRecord* record) const
    {
        return record >= records && record < records + kStagingRecords;
    }
};

// Here, where the staging region's type is complete.
UploadBufferManager::UploadBufferManager() = default;

UploadBufferManager::~UploadBufferManager()
{
    Shutdown();
}

bool UploadBufferManager::AddStagingWorker()
{
    Staging& staging = *m_staging;
    std::array<host::gpu::CommandAllocator*, 3> allocators = {};
    host::gpu::CommandList* list = nullptr;
    bool made = true;
    for (auto& allocator : allocators)
        made = made && Check(m_context.device->CreateCommandAllocator(host::gpu::CommandListType::kCopy, &allocator));
    made = made && Check(m_context.device->CreateCommandList(0, host::gpu::CommandListType::kCopy, allocators[0],
                                                             nullptr, &list)) &&
           Check(list->Close());
    staging.allocators.push_back(allocators);
    staging.lists.push_back(list);
    return made;
}

bool UploadBufferManager::InitializeStaging()
{
    if (m_staging == nullptr)
        m_staging.reset(new (std::nothrow) Staging());
    if (m_staging == nullptr || !AddStagingWorker())
        return false;
    m_staging->state = Staging::kNeverStarted;
    m_staging->listsReady = false;
    return true;
}

bool UploadBufferManager::SetStagingPool(JobWorkerPool* pool)
{
    if (!m_initialized || m_staging == nullptr || pool == nullptr || pool->GetWorkerCount() == 0)
        return false;
    Staging& staging = *m_staging;
    WaitForStagingJobs();
    while (staging.lists.size() < pool->GetWorkerCount())
        if (!AddStagingWorker())
            return false;
    staging.jobs.clear();
    for (uint32_t worker = 0; worker < staging.lists.size(); ++worker) {
        struct Round {
            UploadBufferManager* manager;
            uint32_t worker;
            void operator()() const { manager->RunStagingRound(worker); }
        };
        std::unique_ptr<EventJob> job(new (std::nothrow) EventJob(Callable<void()>::FromFunctor(Round{this, worker})));
        if (job == nullptr)
            return false;
        staging.jobs.push_back(std::move(job));
    }
    staging.pool = pool;
    return true;
}

void UploadBufferManager::DispatchStagingRound()
{
    Staging& staging = *m_staging;
    if (staging.pool == nullptr) {
        RunStagingRound(0);
        return;
    }
    for (auto& job : staging.jobs) {
        job->Rearm();
        staging.pool->Queue(job.get());
    }
    staging.jobsOut = true;
    staging.pool->WakeAll();
}

void UploadBufferManager::WaitForStagingJobs()
{
    Staging& staging = *m_staging;
    if (!staging.jobsOut)
        return;
    for (auto& job : staging.jobs)
        staging.pool->HelpThenWait(job.get());
    staging.jobsOut = false;
}

void UploadBufferManager::ShutdownStaging()
{
    // The region stays until the manager goes: owners may still hold records, which now map
    // nothing.
    if (m_staging == nullptr)
        return;
    Staging& staging = *m_staging;
    WaitForStagingJobs();
    std::lock_guard<std::mutex> lock(staging.lock);
    for (uint32_t index = 0; index < kStagingRecords; ++index)
        if ((staging.freeBits[index / 64] >> index % 64 & 1) == 0)
            FreeStagingRecord(staging.records[index]);
    for (host::gpu::CommandList* list : staging.lists)
        if (list != nullptr)
            list->Release();
    for (auto& allocators : staging.allocators)
        for (host::gpu::CommandAllocator* allocator : allocators)
            if (allocator != nullptr)
                allocator->Release();
    staging.lists.clear();
    staging.allocators.clear();
    staging.jobs.clear();
    staging.pool = nullptr;
    staging.state = Staging::kNeverStarted;
    staging.listsReady = false;
}

void UploadBufferManager::FreeStagingRecord(StagingRecord& record)
{
    if (record.uploadBuffer != nullptr) {
        record.uploadBuffer->Unmap(0, nullptr);
        record.uploadBuffer->Release();
    }
    if (record.allocation != nullptr)
        record.allocation->Release();
    delete[] record.footprints;
    record = StagingRecord();
}

StagingRecord* UploadBufferManager::CreateStaging(host::gpu::Resource* const copies[2], uint64_t halfBytes)
{
    if (!m_initialized || m_staging == nullptr || copies == nullptr || halfBytes == 0)
        return nullptr;
    host::gpu::ResourceDesc desc;
    desc.dimension = host::gpu::ResourceDimension::kBuffer;
    desc.width = 2 * halfBytes;
    desc.layout = host::gpu::TextureLayout::kRowMajor;
    host::gpu::AllocationDesc allocationDesc;
    allocationDesc.flags = host::gpu::kAllocationFlagStrategyMinMemory;
    allocationDesc.heapType = host::gpu::HeapType::kUpload;
    allocationDesc.privateData = this;
    host::gpu::Allocation* allocation = nullptr;
    host::gpu::Resource* upload = nullptr;
    host::gpu::HResult hr = m_context.allocator->CreateResource(allocationDesc, desc, host::gpu::kStateGenericRead,
                                                                nullptr, &allocation, &upload);
    void* mapped = nullptr;
    if (hr >= 0)
        hr = upload->Map(0, nullptr, &mapped);
    if (hr < 0 || mapped == nullptr) {
        Report(hr < 0 ? hr : host::gpu::kOutOfMemory);
        if (upload != nullptr)
            upload->Release();
        if (allocation != nullptr)
            allocation->Release();
        return nullptr;
    }
    Staging& staging = *m_staging;
    std::lock_guard<std::mutex> lock(staging.lock);
    for (uint32_t word = 0; word < kStagingWords; ++word) {
        if (staging.freeBits[word] == 0)
            continue;
        const uint32_t bit = static_cast<uint32_t>(std::countr_zero(staging.freeBits[word]));
        staging.freeBits[word] &= ~(uint64_t{1} << bit);
        StagingRecord& record = staging.records[word * 64 + bit];
        record.gpuCopies[0] = copies[0];
        record.gpuCopies[1] = copies[1];
        record.allocation = allocation;
        record.uploadBuffer = upload;
        record.mapped = static_cast<uint8_t*>(mapped);
        record.sliceSize = static_cast<uint32_t>(halfBytes);
        return &record;
    }
    // Every record is in use.
    upload->Unmap(0, nullptr);
    upload->Release();
    allocation->Release();
    return nullptr;
}

StagingRecord* UploadBufferManager::CreateBufferStaging(host::gpu::Resource* const copies[2], uint32_t size)
{
    return CreateStaging(copies, size);
}

StagingRecord* UploadBufferManager::CreateTextureStaging(host::gpu::Resource* const copies[2], uint32_t format,
                                                         uint32_t width, uint32_t height, uint32_t depth,
                                                         uint32_t mips, uint32_t arrayCount, bool rgb96Usable)
{
    if (mips == 0 || arrayCount == 0 || mips > 0xFFFF || arrayCount > 0xFFFF)
        return nullptr;
    auto* footprints = new (std::nothrow) StagingFootprint[mips];
    if (footprints == nullptr)
        return nullptr;
    uint64_t offset = 0;
    for (uint32_t mip = 0; mip < mips; ++mip) {
        const GpuUploadFootprint upload = GetUploadFootprint(format, width, height, depth, mip, rgb96Usable);
        // Copies read placed footprints only from 512-byte boundaries: each mip's range is
        // rounded up so that the next mip, and the next slice, start on one.
        const uint64_t size = (uint64_t{upload.rows} * upload.depth * upload.rowPitch + 511) & ~uint64_t{511};
        footprints[mip].offset = static_cast<uint32_t>(offset);
        footprints[mip].size = static_cast<uint32_t>(size);
        footprints[mip].footprint = {upload.dxgiFormat, upload.width, upload.height, upload.depth, upload.rowPitch};
        offset += size;
    }
    // Both halves' offsets are 32-bit.
    StagingRecord* record = offset * arrayCount * 2 <= UINT32_MAX ? CreateStaging(copies, offset * arrayCount) : nullptr;
    if (record == nullptr) {
        delete[] footprints;
        return nullptr;
    }
    record->sliceSize = static_cast<uint32_t>(offset);
    record->arrayCount = static_cast<uint16_t>(arrayCount);
    record->mipCount = static_cast<uint16_t>(mips);
    record->footprints = footprints;
    return record;
}

void UploadBufferManager::RetireStaging(StagingRecord* record)
{
    if (record != nullptr && m_staging != nullptr && m_staging->Owns(record)) {
        const uint32_t index = m_staging->IndexOf(record);
        m_staging->retiring[index / 64].fetch_or(uint64_t{1} << index % 64, std::memory_order_acq_rel);
    }
}

void UploadBufferManager::ReleaseStaging(StagingRecord* record)
{
    if (record != nullptr && m_staging != nullptr && m_staging->Owns(record)) {
        const uint32_t index = m_staging->IndexOf(record);
        m_staging->release[index / 64].fetch_or(uint64_t{1} << index % 64, std::memory_order_acq_rel);
    }
}

uint32_t UploadBufferManager::StagingRecordsInUse() const
{
    if (m_staging == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(m_staging->lock);
    uint32_t free = 0;
    for (uint64_t word : m_staging->freeBits)
        free += static_cast<uint32_t>(std::popcount(word));
    return kStagingRecords - free;
}

uint32_t UploadBufferManager::StagingListCount() const
{
    return m_staging != nullptr ? static_cast<uint32_t>(m_staging->lists.size()) : 0;
}

host::gpu::CommandList* UploadBufferManager::StagingList(uint32_t worker) const
{
    return m_staging != nullptr && worker < m_staging->lists.size() ? m_staging->lists[worker] : nullptr;
}

void UploadBufferManager::StageWord(uint32_t word, host::gpu::CommandList* list)
{
    Staging& staging = *m_staging;
    const uint64_t allocated = ~staging.snapshot[word];
    const uint64_t retiring = staging.retiring[word].load(std::memory_order_acquire);
    const uint64_t released = staging.release[word].fetch_and(~allocated, std::memory_order_acq_rel) & allocated;
    const uint32_t parity = staging.passParity;
    for (uint64_t bits = allocated; bits != 0; bits &= bits - 1) {
        const uint32_t bit = static_cast<uint32_t>(std::countr_zero(bits));
        StagingRecord& record = staging.records[word * 64 + bit];
        const uint64_t mask = uint64_t{1} << bit;
        if ((released & mask) != 0) {
            FreeStagingRecord(record);
            std::lock_guard<std::mutex> lock(staging.lock);
            staging.freeBits[word] |= mask;
            continue;
        }
        if ((retiring & mask) != 0 || record.gpuCopies[parity] == nullptr || record.uploadBuffer == nullptr)
            continue;
        if (record.footprints == nullptr) {
            list->CopyBufferRegion(record.gpuCopies[parity], 0, record.uploadBuffer, uint64_t{parity} * record.sliceSize,
                                   record.sliceSize);
            continue;
        }
        // Slices outer, mips inner, from consecutive ranges of this parity's half.
        uint64_t source = uint64_t{parity} * record.arrayCount * record.sliceSize;
        uint32_t subresource = 0;
        for (uint32_t slice = 0; slice < record.arrayCount; ++slice)
            for (uint32_t mip = 0; mip < record.mipCount; ++mip) {
                host::gpu::TextureCopyLocation target;
                target.resource = record.gpuCopies[parity];
                target.subresourceIndex = subresource++;
                host::gpu::TextureCopyLocation from;
                from.resource = record.uploadBuffer;
                from.type = host::gpu::TextureCopyType::kPlacedFootprint;
                from.placedFootprint.offset = source;
                from.placedFootprint.footprint = record.footprints[mip].footprint;
                list->CopyTextureRegion(&target, 0, 0, 0, &from, nullptr);
                source += record.footprints[mip].size;
            }
    }
    // Freed records lose their marks; a second round skips what this one retired or freed.
    if (released != 0)
        staging.retiring[word].fetch_and(~released, std::memory_order_acq_rel);
    staging.snapshot[word] |= retiring | released;
}

void UploadBufferManager::RunStagingRound(uint32_t worker)
{
    Staging& staging = *m_staging;
    host::gpu::CommandList* list = staging.lists[worker];
    if (staging.state == Staging::kFirstRound) {
        host::gpu::CommandAllocator* allocator = staging.allocators[worker][staging.passFrame % 3];
        // A pass begun again before its lists were closed drops what it recorded.
        if (!list->IsClosed())
            Report(list->Close());
        Report(allocator->Reset());
        Report(list->Reset(allocator, nullptr));
    }
    if (staging.state == Staging::kFirstRound || staging.state == Staging::kSecondRound)
        for (uint32_t word = staging.wordCounter.fetch_add(1, std::memory_order_acq_rel); word < staging.wordCount;
             word = staging.wordCounter.fetch_add(1, std::memory_order_acq_rel))
            StageWord(word, list);
    if (staging.state == Staging::kSecondRound || staging.state == Staging::kFinished)
        Report(list->Close());
}

void UploadBufferManager::BeginStagingPass()
{
    if (!m_initialized || m_staging == nullptr)
        return;
    Staging& staging = *m_staging;
    // A round still out (a pass begun again before its finish) ends first.
    WaitForStagingJobs();
    staging.wordCount = kStagingWords;
    staging.passParity = GpuDeviceBase::NextFrameSlot() & 1;
    staging.passFrame = m_frameCount;
    {
        std::lock_guard<std::mutex> lock(staging.lock);
        std::memcpy(staging.snapshot, staging.freeBits, sizeof staging.snapshot);
    }
    staging.wordCounter.store(0, std::memory_order_release);
    staging.state = Staging::kFirstRound;
    staging.listsReady = false;
    DispatchStagingRound();
}

void UploadBufferManager::FinishStagingPass()
{
    if (!m_initialized || m_staging == nullptr)
        return;
    Staging& staging = *m_staging;
    if (staging.state == Staging::kNeverStarted)
        BeginStagingPass();
    if (staging.state != Staging::kFirstRound)
        return;  // this pass is finished already
    WaitForStagingJobs();
    bool fresh = false;
    {
        std::lock_guard<std::mutex> lock(staging.lock);
        for (uint32_t word = 0; word < kStagingWords; ++word) {
            const uint64_t made = ~staging.freeBits[word] & staging.snapshot[word];
            staging.snapshot[word] = ~made;
            fresh |= made != 0;
        }
    }
    staging.wordCounter.store(0, std::memory_order_release);
    staging.state = fresh ? Staging::kSecondRound : Staging::kFinished;
    DispatchStagingRound();
    WaitForStagingJobs();
    staging.listsReady = true;
}

void UploadBufferManager::ExecuteStagingLists()
{
    if (m_staging == nullptr || !m_staging->listsReady)
        return;
    m_staging->listsReady = false;
    std::vector<host::gpu::CommandList*> lists;
    for (host::gpu::CommandList* list : m_staging->lists)
        if (list->IsClosed() && list->RecordedCommandCount() != 0)
            lists.push_back(list);
    if (!lists.empty())
        m_context.copyQueue->ExecuteCommandLists(static_cast<uint32_t>(lists.size()), lists.data());
}

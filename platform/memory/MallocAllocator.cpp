#include "platform/memory/MallocAllocator.h"

#include <bit>
#include <cstdlib>

#include "platform/core/RoundUp.h"
#include "platform/memory/MemorySystem.h"

namespace {

struct MallocHeader {
    void* raw;
    uint64_t total;
};

MallocHeader* MallocHeaderOf(void* pointer) { return reinterpret_cast<MallocHeader*>(static_cast<uint8_t*>(pointer) - 16); }

}  // namespace

MallocAllocator::~MallocAllocator() { ReleaseCaches(); }

Result MallocAllocator::Initialize(Allocator*, uint32_t, host::CriticalSection*, Allocator*)
{
    Result result = Allocator::Initialize(nullptr, kLockExternal, &m_section, nullptr);
    if (Succeeded(result))
        m_outstanding.store(0, std::memory_order_relaxed);
    return result;
}

void MallocAllocator::Shutdown()
{
    ReleaseCaches();
    if (GetMallocAllocator() == this)
        SetMallocAllocator(nullptr);
    Allocator::Shutdown();
}

uint64_t MallocAllocator::TotalSize(uint64_t size, uint64_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    return RoundUp((RoundUp(size, alignment) + 31) & ~uint64_t(15), alignment);
}

uint32_t MallocAllocator::CacheIndex(uint64_t total)
{
    if (total >= (uint64_t(1) << 32))
        return kCacheCount;
    uint64_t sixteenths = total / 16;
    return sixteenths == 0 ? 0 : uint32_t(std::bit_width(sixteenths));  // floor(log2) + 1
}

void* MallocAllocator::Allocate(uint64_t size, uint64_t alignment, void**)
{
    if (alignment == 0)
        alignment = 8;
    uint64_t total = TotalSize(size, alignment);
    void* raw = nullptr;
    uint32_t k = CacheIndex(total);
    if (k < kCacheCount) {
        m_section.Enter();
        Cache& cache = m_caches[k];
        for (uint32_t i = cache.count; i-- > 0;) {
            MallocHeader* header = MallocHeaderOf(cache.blocks[i]);
            if (header->total >= total) {
                raw = header->raw;
                total = header->total;
                cache.blocks[i] = cache.blocks[--cache.count];
                break;
            }
        }
        m_section.Leave();
    }
    if (!raw) {
        raw = std::malloc(total);
        if (!raw)
            return nullptr;
    }
    auto user = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(raw) + 16, alignment));
    MallocHeader* header = MallocHeaderOf(user);
    header->raw = raw;
    header->total = total;
    m_outstanding.fetch_add(total, std::memory_order_relaxed);
    return user;
}

void MallocAllocator::Free(void* pointer, uint64_t)
{
    if (!pointer)
        return;
    MallocHeader* header = MallocHeaderOf(pointer);
    uint64_t total = header->total;
    m_outstanding.fetch_sub(total, std::memory_order_relaxed);
    uint32_t k = CacheIndex(total);
    if (k < kCacheCount) {
        m_section.Enter();
        Cache& cache = m_caches[k];
        if (cache.count < kCacheCapacity) {
            cache.blocks[cache.count++] = pointer;
            m_section.Leave();
            return;
        }
        m_section.Leave();
    }
    std::free(header->raw);
}

void MallocAllocator::ReleaseCaches()
{
    m_section.Enter();
    for (Cache& cache : m_caches) {
        for (uint32_t i = 0; i < cache.count; ++i)
            std::free(MallocHeaderOf(cache.blocks[i])->raw);
        cache.count = 0;
    }
    m_section.Leave();
}

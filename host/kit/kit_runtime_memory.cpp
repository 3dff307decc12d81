// The kit's memory systems, routers and the C-heap block allocator.
#include "host/kit/kit_runtime.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

namespace kit {

// ---------------------------------------------------------------------------------------------
// SystemBlockAllocator

void* SystemBlockAllocator::Allocate(size_t size, size_t* given)
{
    size_t rounded = (size + 63) & ~size_t{63};
    if (rounded == 0)
        rounded = 64;
    void* block = std::aligned_alloc(64, rounded);
    if (block == nullptr)
        return nullptr;
    m_allocated.fetch_add(rounded, std::memory_order_relaxed);
    if (given != nullptr)
        *given = rounded;
    return block;
}

void SystemBlockAllocator::Free(void* block, size_t size)
{
    if (block == nullptr)
        return;
    m_allocated.fetch_sub((size + 63) & ~size_t{63}, std::memory_order_relaxed);
    std::free(block);
}

// ---------------------------------------------------------------------------------------------
// Routers

Allocator& MemoryRouter::Heap()
{
    return m_heap;
}

Allocator& MemoryRouter::Lifo()
{
    return m_lifo;
}

void* MemoryRouter::HeapAllocator::Allocate(size_t size)
{
    return system->Allocate(size);
}

void MemoryRouter::HeapAllocator::Free(void* block, size_t size)
{
    system->Free(block, size);
}

namespace {

constexpr size_t kLifoAlignment = 16;

}  // namespace

void* MemoryRouter::LifoAllocator::Allocate(size_t size)
{
    size_t rounded = (size + kLifoAlignment - 1) & ~(kLifoAlignment - 1);
    if (rounded == 0)
        rounded = kLifoAlignment;
    if (rounded > MemorySystem::kLifoPageSize / 2) {
        char* block = static_cast<char*>(system->Allocate(rounded));
        if (block != nullptr)
            m_entries.push_back(Entry{block, rounded, false, true});
        return block;
    }
    if (m_pages.empty() || m_pages[m_current].used + rounded > MemorySystem::kLifoPageSize) {
        size_t next = m_pages.empty() ? 0 : m_current + 1;
        if (next == m_pages.size()) {
            char* base = static_cast<char*>(system->Allocate(MemorySystem::kLifoPageSize));
            if (base == nullptr)
                return nullptr;
            m_pages.push_back(Page{base, 0});
        }
        m_current = next;
    }
    Page& page = m_pages[m_current];
    char* block = page.base + page.used;
    page.used += rounded;
    m_entries.push_back(Entry{block, rounded, false, false});
    return block;
}

void MemoryRouter::LifoAllocator::Free(void* block, size_t)
{
    if (block == nullptr)
        return;
    size_t index = m_entries.size();
    while (index > 0 && m_entries[index - 1].block != block)
        --index;
    if (index == 0)
        return;
    m_entries[index - 1].freed = true;
    if (index != m_entries.size())
        ErrorHandler::Raise(MessageType::Warning, message::kLifoOrder,
                            "temporary freed out of order; kept until the blocks above it go");
    while (!m_entries.empty() && m_entries.back().freed) {
        Entry entry = m_entries.back();
        m_entries.pop_back();
        if (entry.direct) {
            system->Free(entry.block, entry.size);
            continue;
        }
        // A page's blocks are freed last to first, so the top block always ends its page's
        // used bytes; step back to the page below once this one is empty.
        Page& page = m_pages[m_current];
        page.used -= entry.size;
        if (page.used == 0 && m_current > 0)
            --m_current;
    }
}

void MemoryRouter::LifoAllocator::Collect()
{
    size_t keep = m_pages.empty() ? 0 : m_current + 1;
    if (keep == 1 && m_pages[0].used == 0)
        keep = 0;
    while (m_pages.size() > keep) {
        system->Free(m_pages.back().base, MemorySystem::kLifoPageSize);
        m_pages.pop_back();
    }
    if (m_pages.empty())
        m_current = 0;
}

void MemoryRouter::LifoAllocator::Release()
{
    for (const Entry& entry : m_entries) {
        if (entry.direct && !entry.freed)
            system->Free(entry.block, entry.size);
    }
    m_entries.clear();
    for (const Page& page : m_pages)
        system->Free(page.base, MemorySystem::kLifoPageSize);
    m_pages.clear();
    m_current = 0;
}

MemoryRouter* MemorySystem::InitThread()
{
    auto* router = new MemoryRouter();
    router->m_system = this;
    router->m_heap.system = this;
    router->m_lifo.system = this;
    return router;
}

void MemorySystem::QuitThread(MemoryRouter* router)
{
    if (router == nullptr)
        return;
    router->m_lifo.Release();
    delete router;
}

void MemorySystem::CollectThread(MemoryRouter* router)
{
    if (router != nullptr)
        router->m_lifo.Collect();
}

// ---------------------------------------------------------------------------------------------
// FreeListMemorySystem

namespace {

constexpr size_t kClassSizes[] = {16,  32,  48,  64,  80,  96,  112, 128, 160, 192,
                                  224, 256, 320, 384, 448, 512, 640, 768, 896, 1024};
constexpr size_t kClassCount = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
constexpr size_t kSlabHeader = 64;

size_t ClassIndex(size_t size)
{
    for (size_t i = 0; i < kClassCount; ++i) {
        if (size <= kClassSizes[i])
            return i;
    }
    return kClassCount;
}

}  // namespace

// Lives at the start of its slab; blocks follow from kSlabHeader on.
struct FreeListMemorySystem::Slab {
    Slab* prev;
    Slab* next;
    void* freeList;
    size_t given;
    uint32_t classIndex;
    uint32_t used;
    uint32_t capacity;
    uint32_t bumped;  // blocks cut so far; the rest of the slab is untouched
    bool listed;      // in its class's list of slabs with room
};
static_assert(sizeof(FreeListMemorySystem::Slab*) == 8);

struct FreeListMemorySystem::SizeClass {
    Slab* withRoom = nullptr;
    size_t slabs = 0;
};

namespace {

template <typename S>
void Unlink(S*& head, S* slab)
{
    if (slab->prev != nullptr)
        slab->prev->next = slab->next;
    else
        head = slab->next;
    if (slab->next != nullptr)
        slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
    slab->listed = false;
}

template <typename S>
void PushFront(S*& head, S* slab)
{
    slab->prev = nullptr;
    slab->next = head;
    if (head != nullptr)
        head->prev = slab;
    head = slab;
    slab->listed = true;
}

}  // namespace

FreeListMemorySystem::FreeListMemorySystem(BlockAllocator& blocks)
    : MemorySystem(blocks), m_classes(new SizeClass[kClassCount])
{
}

FreeListMemorySystem::~FreeListMemorySystem()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& [address, slab] : m_slabsByAddress)
        Blocks().Free(slab, slab->given);
    m_slabsByAddress.clear();
    for (auto& [address, given] : m_directGiven)
        Blocks().Free(reinterpret_cast<void*>(address), given);
    m_directGiven.clear();
}

size_t FreeListMemorySystem::ClassSize(size_t size)
{
    size_t index = ClassIndex(size == 0 ? 1 : size);
    return index < kClassCount ? kClassSizes[index] : 0;
}

FreeListMemorySystem::Slab* FreeListMemorySystem::NewSlab(size_t classIndex)
{
    size_t given = 0;
    void* block = Blocks().Allocate(kSlabSize, &given);
    if (block == nullptr)
        return nullptr;
    auto* slab = static_cast<Slab*>(block);
    std::memset(slab, 0, sizeof(Slab));
    slab->given = given;
    slab->classIndex = static_cast<uint32_t>(classIndex);
    slab->capacity = static_cast<uint32_t>((given - kSlabHeader) / kClassSizes[classIndex]);
    m_slabsByAddress[reinterpret_cast<uintptr_t>(slab)] = slab;
    m_classes[classIndex].slabs++;
    PushFront(m_classes[classIndex].withRoom, slab);
    return slab;
}

void FreeListMemorySystem::ReleaseSlab(Slab* slab)
{
    SizeClass& sizeClass = m_classes[slab->classIndex];
    if (slab->listed)
        Unlink(sizeClass.withRoom, slab);
    sizeClass.slabs--;
    m_slabsByAddress.erase(reinterpret_cast<uintptr_t>(slab));
    Blocks().Free(slab, slab->given);
}

void* FreeListMemorySystem::Allocate(size_t size)
{
    size_t classIndex = ClassIndex(size == 0 ? 1 : size);
    std::lock_guard<std::mutex> lock(m_lock);
    if (classIndex == kClassCount) {
        size_t given = 0;
        void* block = Blocks().Allocate(size, &given);
        if (block == nullptr)
            return nullptr;
        m_directBytes += given;
        m_directBlocks++;
        // Remember what was given: `Free` only knows the size that was asked for.
        m_directGiven[reinterpret_cast<uintptr_t>(block)] = given;
        return block;
    }
    SizeClass& sizeClass = m_classes[classIndex];
    Slab* slab = sizeClass.withRoom;
    if (slab == nullptr) {
        slab = NewSlab(classIndex);
        if (slab == nullptr)
            return nullptr;
    }
    void* block;
    if (slab->freeList != nullptr) {
        block = slab->freeList;
        slab->freeList = *static_cast<void**>(block);
    } else {
        block = reinterpret_cast<char*>(slab) + kSlabHeader + slab->bumped * kClassSizes[classIndex];
        slab->bumped++;
    }
    slab->used++;
    if (slab->used == slab->capacity)
        Unlink(sizeClass.withRoom, slab);
    return block;
}

void FreeListMemorySystem::Free(void* block, size_t size)
{
    if (block == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (ClassIndex(size == 0 ? 1 : size) == kClassCount) {
        auto it = m_directGiven.find(address);
        if (it == m_directGiven.end()) {
            ErrorHandler::Raise(MessageType::Error, message::kBadFree, "free of an unknown block");
            return;
        }
        m_directBytes -= it->second;
        m_directBlocks--;
        Blocks().Free(block, it->second);
        m_directGiven.erase(it);
        return;
    }
    auto it = m_slabsByAddress.upper_bound(address);
    if (it == m_slabsByAddress.begin()) {
        ErrorHandler::Raise(MessageType::Error, message::kBadFree, "free of an unknown block");
        return;
    }
    --it;
    Slab* slab = it->second;
    if (slab == nullptr || address >= it->first + slab->given || address < it->first + kSlabHeader) {
        ErrorHandler::Raise(MessageType::Error, message::kBadFree, "free of an unknown block");
        return;
    }
    *static_cast<void**>(block) = slab->freeList;
    slab->freeList = block;
    slab->used--;
    if (!slab->listed)
        PushFront(m_classes[slab->classIndex].withRoom, slab);
}

size_t FreeListMemorySystem::CollectIncremental(size_t count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    size_t freed = 0;
    for (size_t c = 0; c < kClassCount && freed < count; ++c) {
        Slab* slab = m_classes[c].withRoom;
        while (slab != nullptr && freed < count) {
            Slab* next = slab->next;
            if (slab->used == 0) {
                ReleaseSlab(slab);
                ++freed;
            }
            slab = next;
        }
    }
    return freed;
}

void FreeListMemorySystem::CollectShared()
{
    CollectIncremental(SIZE_MAX);
}

size_t FreeListMemorySystem::SlabCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    size_t count = 0;
    for (size_t c = 0; c < kClassCount; ++c)
        count += m_classes[c].slabs;
    return count;
}

size_t FreeListMemorySystem::EmptySlabCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    size_t count = 0;
    for (size_t c = 0; c < kClassCount; ++c) {
        for (Slab* slab = m_classes[c].withRoom; slab != nullptr; slab = slab->next)
            count += slab->used == 0 ? 1 : 0;
    }
    return count;
}

void FreeListMemorySystem::PrintStatistics(OutputStream& out)
{
    std::lock_guard<std::mutex> lock(m_lock);
    out.Print("free-list memory system\n");
    for (size_t c = 0; c < kClassCount; ++c) {
        if (m_classes[c].slabs == 0)
            continue;
        size_t used = 0;
        size_t capacity = 0;
        for (auto& [address, slab] : m_slabsByAddress) {
            if (slab != nullptr && slab->classIndex == c) {
                used += slab->used;
                capacity += slab->capacity;
            }
        }
        out.Printf("  class %4zu: %zu slabs, %zu of %zu blocks in use\n", kClassSizes[c],
                   m_classes[c].slabs, used, capacity);
    }
    out.Printf("  direct: %zu blocks, %zu bytes\n", m_directBlocks, m_directBytes);
    out.Printf("  block allocator: %zu bytes\n", Blocks().AllocatedSize());
}

// ---------------------------------------------------------------------------------------------
// CheckingMemorySystem

namespace {

constexpr size_t kGuardBytes = 16;

void WriteGuard(char* at)
{
    for (size_t i = 0; i < kGuardBytes; i += 8)
        std::memcpy(at + i, &CheckingMemorySystem::kGuardWord, 8);
}

bool GuardIntact(const char* at)
{
    for (size_t i = 0; i < kGuardBytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, at + i, 8);
        if (word != CheckingMemorySystem::kGuardWord)
            return false;
    }
    return true;
}

}  // namespace

CheckingMemorySystem::~CheckingMemorySystem()
{
    Shutdown(nullptr);
}

bool CheckingMemorySystem::GuardsIntact(const char* user, size_t size) const
{
    return GuardIntact(user - kGuardBytes) && GuardIntact(user + size);
}

void CheckingMemorySystem::Fault(uint32_t id, const char* text, const void* block)
{
    m_faults.fetch_add(1, std::memory_order_relaxed);
    char line[160];
    std::snprintf(line, sizeof(line), "%s at %p", text, block);
    ErrorHandler::Raise(MessageType::Error, id, line);
}

void* CheckingMemorySystem::Allocate(size_t size)
{
    size_t given = 0;
    size_t total = kGuardBytes + ((size + 15) & ~size_t{15}) + kGuardBytes;
    char* base = static_cast<char*>(Blocks().Allocate(total, &given));
    if (base == nullptr)
        return nullptr;
    char* user = base + kGuardBytes;
    WriteGuard(base);
    WriteGuard(user + size);
    std::lock_guard<std::mutex> lock(m_lock);
    m_live[reinterpret_cast<uintptr_t>(user)] = Live{size, given, ThreadScope::Number()};
    return user;
}

void CheckingMemorySystem::Free(void* block, size_t size)
{
    if (block == nullptr)
        return;
    Live live;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_live.find(reinterpret_cast<uintptr_t>(block));
        if (it == m_live.end()) {
            Fault(message::kBadFree, "free of a block that is not alive", block);
            return;
        }
        live = it->second;
        m_live.erase(it);
    }
    if (size != live.size)
        Fault(message::kBadFree, "free with a size other than the allocated one", block);
    char* user = static_cast<char*>(block);
    if (!GuardsIntact(user, live.size))
        Fault(message::kGuardOverwritten, "guard words overwritten", block);
    Blocks().Free(user - kGuardBytes, live.given);
}

std::vector<LeakedBlock> CheckingMemorySystem::LiveBlocks() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<LeakedBlock> blocks;
    blocks.reserve(m_live.size());
    for (const auto& [address, live] : m_live)
        blocks.push_back(LeakedBlock{reinterpret_cast<const void*>(address), live.size, live.thread});
    return blocks;
}

std::vector<LeakedBlock> CheckingMemorySystem::Shutdown(OutputStream* out)
{
    std::map<uintptr_t, Live> live;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        live.swap(m_live);
    }
    std::vector<LeakedBlock> leaks;
    for (const auto& [address, block] : live) {
        const void* user = reinterpret_cast<const void*>(address);
        leaks.push_back(LeakedBlock{user, block.size, block.thread});
        if (out != nullptr)
            out->Printf("leak: %zu bytes at %p from kit thread %" PRId32 "\n", block.size, user,
                        block.thread);
        ErrorHandler::Raise(MessageType::Warning, message::kLeak, "leaked kit block");
        Blocks().Free(reinterpret_cast<char*>(address) - kGuardBytes, block.given);
    }
    return leaks;
}

void CheckingMemorySystem::PrintStatistics(OutputStream& out)
{
    std::lock_guard<std::mutex> lock(m_lock);
    size_t bytes = 0;
    for (const auto& [address, live] : m_live)
        bytes += live.size;
    out.Printf("checking memory system: %zu live blocks, %zu bytes, %zu faults\n", m_live.size(),
               bytes, m_faults.load());
}

}  // namespace kit

// Where the native geometry library's memory comes from. Its aligned allocation functions are
// ours for the whole process, set during static initialisation (before `main` makes any native
// object). While a kit runtime is started they draw from the calling thread's kit router heap
// (the started memory system for threads without a router); otherwise from the C heap. Every
// block carries a header naming where it came from, so a block is freed to its own source
// whenever that happens: no block made before a start or after a stop reaches the wrong free.
#include "host/kit/kit_native_memory.h"

#include "host/kit/kit_runtime.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace kit {

namespace {

// Lies just below the block the library gets.
struct NativeBlockHeader {
    MemorySystem* system;  // null: the C heap
    uint64_t total : 48;   // bytes taken from the system (header and padding included)
    uint64_t offset : 16;  // from the start of what was taken to the library's block
};
static_assert(sizeof(NativeBlockHeader) == 16, "a 16-byte header keeps 16-byte alignment");

std::atomic<MemorySystem*> g_nativeSystem{nullptr};
std::atomic<int64_t> g_blocksInKitMemory{0};

constexpr uint64_t kLargestRouted = (uint64_t{1} << 48) - 1;

void* AllocateNative(size_t size, int alignment)
{
    const size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
    if (align > 4096 || (align & (align - 1)) != 0)
        return nullptr;
    // Every source hands out 16-byte aligned memory; more alignment costs padding.
    const size_t total = size + sizeof(NativeBlockHeader) + (align - 16);
    if (total < size || total > kLargestRouted)
        return nullptr;
    MemorySystem* system = g_nativeSystem.load(std::memory_order_acquire);
    char* base = nullptr;
    if (system != nullptr) {
        const ThreadData* data = ThreadScope::Data();
        if (data != nullptr && data->router != nullptr) {
            system = &data->router->System();
            base = static_cast<char*>(data->router->Heap().Allocate(total));
        } else {
            base = static_cast<char*>(system->Allocate(total));
        }
        if (base == nullptr)
            return nullptr;
        g_blocksInKitMemory.fetch_add(1, std::memory_order_relaxed);
    } else {
        base = static_cast<char*>(std::malloc(total));
        if (base == nullptr)
            return nullptr;
    }
    const uintptr_t first = reinterpret_cast<uintptr_t>(base) + sizeof(NativeBlockHeader);
    char* block = reinterpret_cast<char*>((first + align - 1) & ~(uintptr_t{align} - 1));
    auto* header = reinterpret_cast<NativeBlockHeader*>(block) - 1;
    header->system = system;
    header->total = total;
    header->offset = static_cast<uint64_t>(block - base);
    return block;
}

void FreeNative(void* block)
{
    if (block == nullptr)
        return;
    const auto* header = static_cast<const NativeBlockHeader*>(block) - 1;
    char* base = static_cast<char*>(block) - header->offset;
    MemorySystem* system = header->system;
    if (system == nullptr) {
        std::free(base);
        return;
    }
    system->Free(base, header->total);
    g_blocksInKitMemory.fetch_sub(1, std::memory_order_relaxed);
}

struct InstallNativeAllocator {
    InstallNativeAllocator() { btAlignedAllocSetCustomAligned(&AllocateNative, &FreeNative); }
};
const InstallNativeAllocator g_installNativeAllocator;

}  // namespace

void RouteNativeMemory(MemorySystem* system)
{
    g_nativeSystem.store(system, std::memory_order_release);
}

int64_t NativeBlocksInKitMemory()
{
    return g_blocksInKitMemory.load(std::memory_order_relaxed);
}

}  // namespace kit

#pragma once
// The physics and animation kit's base runtime: start and stop, the run-once initialisation
// nodes, the kit's memory systems and per-thread routers, thread scopes, the error handler
// and the small utilities (output streams, reference counting, signals) the rest of the kit
// builds on.
//
// The program owns the memory behind the kit: a memory system draws every block it hands out
// from a `BlockAllocator` the program supplies. Kit messages go to the installed
// `ErrorHandler` only; the kit writes to no log of its own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

// ---------------------------------------------------------------------------------------------
// Output streams

// Receives text the kit prints (statistics, leak lists). Not thread-safe by itself.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual void Write(const char* text, size_t size) = 0;
    void Print(const char* text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Drops every byte.
class NullOutputStream final : public OutputStream {
public:
    void Write(const char*, size_t) override {}
};

// Keeps everything written, for tests and for callers that forward the text themselves.
class StringOutputStream final : public OutputStream {
public:
    void Write(const char* text, size_t size) override { m_text.append(text, size); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// ---------------------------------------------------------------------------------------------
// Reference counting and signals

// Intrusive reference count; the object deletes itself when the last reference goes.
// Counting is atomic; the object starts with one reference owned by its creator.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddReference() const { m_references.fetch_add(1, std::memory_order_relaxed); }
    void RemoveReference() const;
    int32_t ReferenceCount() const { return m_references.load(std::memory_order_relaxed); }

protected:
    virtual ~RefCounted() = default;
    // Runs when the last reference goes: deletes the object. An object built in storage its
    // owner chose overrides it to give that storage back.
    virtual void Dispose() const { delete this; }

private:
    mutable std::atomic<int32_t> m_references{1};
};

// A list of (object, callback) subscribers called in list order. New subscribers go to the
// head, so the most recent one hears first. Not thread-safe; subscribers may not change the
// list while it fires.
template <typename... Args>
class Signal {
public:
    using Callback = void (*)(void* object, Args... args);

    void Subscribe(void* object, Callback callback)
    {
        m_slots.insert(m_slots.begin(), Slot{object, callback});
    }
    // Removes the first subscription with both the object and the callback; false when none.
    bool Unsubscribe(void* object, Callback callback)
    {
        for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
            if (it->object == object && it->callback == callback) {
                m_slots.erase(it);
                return true;
            }
        }
        return false;
    }
    void Fire(Args... args) const
    {
        for (const Slot& slot : m_slots)
            slot.callback(slot.object, args...);
    }
    size_t SubscriberCount() const { return m_slots.size(); }

private:
    struct Slot {
        void* object;
        Callback callback;
    };
    std::vector<Slot> m_slots;
};

// ---------------------------------------------------------------------------------------------
// Memory

// The program's source of large blocks. `Allocate` may hand out more than asked and says how
// much in `given` (never less than size); `Free` gets back the size that was given.
// Implementations must be thread-safe.
class BlockAllocator {
public:
    virtual ~BlockAllocator() = default;
    virtual void* Allocate(size_t size, size_t* given) = 0;
    virtual void Free(void* block, size_t size) = 0;
    // Bytes currently handed out.
    virtual size_t AllocatedSize() const = 0;
};

// A block allocator over the C heap with 64-byte alignment; counts what it holds.
class SystemBlockAllocator final : public BlockAllocator {
public:
    void* Allocate(size_t size, size_t* given) override;
    void Free(void* block, size_t size) override;
    size_t AllocatedSize() const override { return m_allocated.load(std::memory_order_relaxed); }

private:
    std::atomic<size_t> m_allocated{0};
};

// An allocator a router hands out. Blocks are freed with the size they were asked for.
class Allocator {
public:
    virtual ~Allocator() = default;
    virtual void* Allocate(size_t size) = 0;
    virtual void Free(void* block, size_t size) = 0;
};

class MemorySystem;

// A thread's entry into a memory system: the shared heap (any thread may free into it) and
// the thread's own last-in-first-out stack for short-lived temporaries. Made by
// `MemorySystem::InitThread` and given back with `QuitThread` on the same thread.
class MemoryRouter {
public:
    Allocator& Heap();
    // Temporaries freed in reverse order of allocation; only the owning thread uses it.
    // A block freed out of order is kept until the blocks above it are freed.
    Allocator& Lifo();
    MemorySystem& System() const { return *m_system; }

private:
    friend class MemorySystem;
    class LifoAllocator final : public Allocator {
    public:
        void* Allocate(size_t size) override;
        void Free(void* block, size_t size) override;
        // Gives every unused page back to the heap.
        void Collect();
        void Release();
        MemorySystem* system = nullptr;

    private:
        struct Entry {
            char* block;
            size_t size;
            bool freed;
            bool direct;
        };
        struct Page {
            char* base;
            size_t used;
        };
        std::vector<Entry> m_entries;
        std::vector<Page> m_pages;  // pages[0..current] are in use; later ones are spare
        size_t m_current = 0;
    };
    class HeapAllocator final : public Allocator {
    public:
        void* Allocate(size_t size) override;
        void Free(void* block, size_t size) override;
        MemorySystem* system = nullptr;
    };

    MemorySystem* m_system = nullptr;
    HeapAllocator m_heap;
    LifoAllocator m_lifo;
};

// A leaked block found at shutdown by the checking memory system.
struct LeakedBlock {
    const void* block;
    size_t size;
    int32_t thread;  // kit thread number that allocated it
};

// Where the kit's memory comes from. Two kinds: `FreeListMemorySystem` and
// `CheckingMemorySystem`. All operations are thread-safe unless noted.
class MemorySystem {
public:
    static constexpr size_t kLifoPageSize = 32768;

    explicit MemorySystem(BlockAllocator& blocks) : m_blocks(blocks) {}
    virtual ~MemorySystem() = default;
    MemorySystem(const MemorySystem&) = delete;
    MemorySystem& operator=(const MemorySystem&) = delete;

    // A router for the calling thread; returned to `QuitThread` on the same thread.
    MemoryRouter* InitThread();
    void QuitThread(MemoryRouter* router);
    // Gives back the pages the router's stack no longer uses.
    void CollectThread(MemoryRouter* router);
    // Frees every cached empty block held for all threads.
    virtual void CollectShared() {}
    // Frees at most `count` cached empty blocks; returns how many were freed.
    virtual size_t CollectIncremental(size_t count) { (void)count; return 0; }
    virtual void PrintStatistics(OutputStream& out) = 0;

    // The shared heap; `Free` needs the size given to `Allocate`.
    virtual void* Allocate(size_t size) = 0;
    virtual void Free(void* block, size_t size) = 0;

    BlockAllocator& Blocks() const { return m_blocks; }

private:
    BlockAllocator& m_blocks;
};

// Small blocks (size classes 16 to 1024 bytes) come from 64 KiB slabs of the block
// allocator, one size class per slab; larger blocks go to the block allocator directly.
// Emptied slabs are kept for reuse until a collection frees them.
class FreeListMemorySystem final : public MemorySystem {
public:
    struct Slab;

    static constexpr size_t kSlabSize = 65536;
    static constexpr size_t kLargestSmallBlock = 1024;

    explicit FreeListMemorySystem(BlockAllocator& blocks);
    ~FreeListMemorySystem() override;

    void* Allocate(size_t size) override;
    void Free(void* block, size_t size) override;
    void CollectShared() override;
    size_t CollectIncremental(size_t count) override;
    void PrintStatistics(OutputStream& out) override;

    size_t SlabCount() const;
    size_t EmptySlabCount() const;
    // The size class a request of `size` bytes is served from (0 when served directly).
    static size_t ClassSize(size_t size);

private:
    struct SizeClass;
    Slab* NewSlab(size_t classIndex);
    void ReleaseSlab(Slab* slab);

    mutable std::mutex m_lock;
    std::unique_ptr<SizeClass[]> m_classes;
    std::map<uintptr_t, Slab*> m_slabsByAddress;
    std::map<uintptr_t, size_t> m_directGiven;  // blocks served directly: address -> given
    size_t m_directBytes = 0;
    size_t m_directBlocks = 0;
};

// Every block gets guard words on both sides and an entry in a live-block map. Frees of
// unknown blocks, double frees, size mismatches and overwritten guards are reported as kit
// errors; blocks still alive at `Shutdown` form the leak list.
class CheckingMemorySystem final : public MemorySystem {
public:
    static constexpr uint64_t kGuardWord = 0x6B69746775617264ull;

    explicit CheckingMemorySystem(BlockAllocator& blocks) : MemorySystem(blocks) {}
    ~CheckingMemorySystem() override;

    void* Allocate(size_t size) override;
    void Free(void* block, size_t size) override;
    void PrintStatistics(OutputStream& out) override;

    // Blocks alive now, in address order.
    std::vector<LeakedBlock> LiveBlocks() const;
    // Reports and frees every block still alive; returns them (the leak list). Printed to `out`
    // when given.
    std::vector<LeakedBlock> Shutdown(OutputStream* out = nullptr);
    // Faults found so far (bad frees, overwritten guards).
    size_t FaultCount() const { return m_faults.load(std::memory_order_relaxed); }

private:
    struct Live {
        size_t size;
        size_t given;
        int32_t thread;
    };
    bool GuardsIntact(const char* user, size_t size) const;
    void Fault(uint32_t id, const char* text, const void* block);

    mutable std::mutex m_lock;
    std::map<uintptr_t, Live> m_live;
    std::atomic<size_t> m_faults{0};
};

// ---------------------------------------------------------------------------------------------
// Threads

// Per-thread kit data: a copy of the entry table taken at `ThreadScope::Init`, and the
// thread's memory router.
struct ThreadData {
    static constexpr int kEntryCount = 17;
    struct Entry {
        uint64_t words[2];
    };
    Entry entries[kEntryCount];
    MemoryRouter* router = nullptr;
};

// Makes the calling thread a kit thread. Thread numbers: 0 for the thread that starts the
// runtime, then 1, 2, 3 ... in order of `Init`; -1 for a thread that is not (or no longer) a
// kit thread. Number and data live in thread_local slots.
class ThreadScope {
public:
    // `number` < 0 takes the next number from the process-wide counter.
    static void Init(MemoryRouter* router, int32_t number = -1);
    static void Quit();
    static int32_t Number();
    static ThreadData* Data();
    // The table every new thread's data copies. Set it before threads start.
    static void SetEntryTemplate(const ThreadData::Entry (&entries)[ThreadData::kEntryCount]);
};

// ---------------------------------------------------------------------------------------------
// Errors

enum class MessageType : int32_t { Report = 0, Warning = 1, Assert = 2, Error = 3, FatalError = 4 };

// The kit's own message ids ("ki" + a number). None equals an id the program silences.
namespace message {
constexpr uint32_t kInitNodeFailed = 0x6B690001;
constexpr uint32_t kUnknownInitNode = 0x6B690002;
constexpr uint32_t kBadFree = 0x6B690003;
constexpr uint32_t kGuardOverwritten = 0x6B690004;
constexpr uint32_t kLeak = 0x6B690005;
constexpr uint32_t kLifoOrder = 0x6B690006;
constexpr uint32_t kContainerRejected = 0x6B690007;
constexpr uint32_t kAll[] = {kInitNodeFailed, kUnknownInitNode, kBadFree, kGuardOverwritten,
                             kLeak, kLifoOrder, kContainerRejected};
}  // namespace message

// Receives every kit message. Messages below the minimum level or with a disabled id are
// dropped; the rest are formatted and passed to `ShowMessage`, which a program derives to
// route them. Install one with `Install`; the kit owns the installed handler.
// Thread-safe: the disabled set and the section stack take the handler's lock (sections are
// per handler, not per thread).
class ErrorHandler {
public:
    virtual ~ErrorHandler() = default;

    // Shows the message when enabled; true when it was shown.
    bool Message(MessageType type, uint32_t id, const char* text, const char* file = nullptr,
                 int line = 0);
    void SetEnabled(uint32_t id, bool enabled);
    bool IsEnabled(uint32_t id) const;
    void SetMinimumLevel(int32_t level) { m_minimumLevel.store(level); }
    int32_t MinimumLevel() const { return m_minimumLevel.load(); }
    // Sections name what the kit is doing; the innermost is part of each formatted message.
    void BeginSection(uint32_t id, const char* name);
    void EndSection();

    // "Warning" etc.; "Fatal Error" for `FatalError`.
    static const char* TypeName(MessageType type);
    static std::string FormatMessage(MessageType type, uint32_t id, const char* text,
                                     const char* file, int line, const char* section);

    // Installs `handler` (the kit takes it) and deletes the one installed before. Install while
    // no other thread raises messages (at start-up and shutdown): the old handler is deleted at
    // once.
    static void Install(std::unique_ptr<ErrorHandler> handler);
    // The installed handler, or null.
    static ErrorHandler* Current();
    // Sends a message to the installed handler; false when none or dropped.
    static bool Raise(MessageType type, uint32_t id, const char* text);

protected:
    // Default: drops the text. Kit messages reach no log unless a program routes them here.
    virtual void ShowMessage(MessageType type, uint32_t id, const std::string& formatted);

private:
    mutable std::mutex m_lock;
    std::vector<uint32_t> m_disabled;
    std::vector<std::pair<uint32_t, std::string>> m_sections;
    std::atomic<int32_t> m_minimumLevel{0};
};

// ---------------------------------------------------------------------------------------------
// Runtime

// Start and stop of the kit base system. One runtime per process; call from one thread.
class Runtime {
public:
    static constexpr int kInitNodeCount = 18;
    // The initialisation nodes, in the order `Start` runs them.
    static const char* const kInitNodeNames[kInitNodeCount];

    // Starts the base system over `router`'s memory system, makes the calling thread kit
    // thread 0, installs a default error handler when none is installed, and runs every init
    // node that has not run yet. False when a node fails (what was done stays done).
    //
    // From the start to the stop, the kit's geometry and solver memory (worlds, bodies,
    // shapes) comes from the calling thread's router heap, or from `router`'s memory system on
    // threads without a router. Start before the first world or shape, and destroy every
    // world and shape made in between before the stop: the memory system must outlive them.
    static bool Start(MemoryRouter& router);
    // Ends the calling thread's kit scope and releases the error handler; geometry memory goes
    // back to the C heap for objects made later.
    static void Stop();
    static bool IsStarted();
    // Blocks of geometry and solver memory held in kit memory systems now (0 once every
    // world and shape made while the runtime ran is gone).
    static int64_t NativeBlocksInKitMemory();

    // Runs the named node once per process: 0 on success (or when it already ran), a negative
    // value on failure or for an unknown name.
    static int32_t RunInitNode(const char* name);
    static bool HasRun(const char* name);
    // True once a format node registered the container reader.
    static bool IsContainerReaderRegistered();

    // Test hooks: the next run of `name` fails; forgetting every run node.
    static void FailInitNodeForTesting(const char* name);
    static void ResetInitNodesForTesting();
};

}  // namespace kit

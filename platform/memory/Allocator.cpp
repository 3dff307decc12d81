#include "platform/memory/Allocator.h"

#include <new>

#include "host/sync/CriticalSection.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MemorySystem.h"

TORVALE_DEFINE_RUNTIME_TYPE(Allocator, RefCountedObject);

Allocator::Allocator() : m_ref(this) {}

Allocator::~Allocator()
{
    m_expansions.Reset();
    m_clients.Reset();
    m_forwarding.Reset();
    m_available.Reset();
    m_ref.SetAllocator(nullptr);
}

void Allocator::Lock()
{
    if (m_lock)
        m_lock->Enter();
}

void Allocator::Unlock()
{
    if (m_lock)
        m_lock->Leave();
}

void Allocator::Shutdown()
{
    Lock();
    while (m_expansions.first) {
        Allocator* expansion = m_expansions.first->owner;
        RemoveAvailable(expansion);
        m_expansions.Unlink(&expansion->m_expansionLink);
        expansion->Release();
    }
    m_available.Reset();
    Unlock();
    if ((m_allocatorFlags & 0xFF) == kLockOwned && m_lock) {
        host::CriticalSection* lock = m_lock;
        m_lock = nullptr;
        lock->~CriticalSection();
        FreeMemory(lock, sizeof(host::CriticalSection), m_backing);
    }
    m_lock = nullptr;
    m_pageSource = nullptr;
}

void Allocator::Destroy()
{
    if (m_terminating)
        return;
    if (m_holder) {
        Allocator* holder = m_holder;
        uint64_t size = m_holderSize;
        this->~Allocator();
        holder->FreeIfNotNull(this, size);
    } else {
        delete this;
    }
}

Result Allocator::Initialize(Allocator* pageSource, uint32_t lockMode, host::CriticalSection* externalLock,
                             Allocator* backing)
{
    if (m_allocatorFlags & kAllocatorInitialized)
        return ReportMemoryResult("Allocator::Initialize", kMemoryAlreadyInitialized);
    m_pageSource = pageSource;
    m_ref.SetAllocator(this);
    m_backing = backing ? backing : GetSystemAllocator();
    if (externalLock) {
        m_lock = externalLock;
    } else {
        if (lockMode == kLockOwned) {
            void* storage = m_backing ? AllocateMemoryFor(sizeof(host::CriticalSection), m_backing, 8, this) : nullptr;
            if (!storage)
                return ReportMemoryResult("Allocator::Initialize", kMemoryNoLock);
            m_lock = new (storage) host::CriticalSection();
        } else {
            m_lock = nullptr;
        }
        m_allocatorFlags = (m_allocatorFlags & ~0xFFu) | (lockMode & 0xFF);
    }
    m_allocatorFlags |= kAllocatorInitialized;
    m_expansionLink.owner = this;
    m_clientLink.owner = this;
    m_forwardingLink.owner = this;
    return kResultOk;
}

void Allocator::Terminate()
{
    // Drops the creator's reference without destroying; an allocator that was never set up
    // (an embedded one left unused) gives up its reference all the same, so that its
    // destruction finds no reference left.
    if (ReferenceCount() <= 0)
        return;
    const bool initialized = (m_allocatorFlags & kAllocatorInitialized) != 0;
    m_terminating = true;
    if (Release() != 1 && initialized)
        Shutdown();  // others still hold references: shut down without destroying
    m_terminating = false;
    m_allocatorFlags &= ~kAllocatorInitialized;
}

void* Allocator::AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info)
{
    (void)owner;
    return Allocate(size, alignment, info);
}

void* Allocator::AllocateRegion(uint64_t, uint64_t, Allocator*, void**) { return nullptr; }

void Allocator::FreeIfNotNull(void* pointer, uint64_t size)
{
    if (pointer)
        Free(pointer, size);
}

void Allocator::FreeRegion(void*, uint64_t) {}

Result Allocator::ResizeBlock(void*, uint64_t, uint64_t, uint64_t) { return kMemoryNotSupported; }

bool Allocator::Owns(const void* pointer)
{
    if (InOwnRegion(pointer))
        return true;
    AllocatorLockScope lock(this);
    return FindExpansion(pointer) != nullptr;
}

void* Allocator::GetBlockInfo(const void* pointer)
{
    if (!pointer)
        return nullptr;
    return *reinterpret_cast<void* const*>(static_cast<const uint8_t*>(pointer) - 32);
}

Allocator* Allocator::CreateExpansion(uint64_t) { return nullptr; }

void Allocator::Trim(bool, bool) {}

void Allocator::RegisterWithPageSource()
{
    if (!m_pageSource)
        return;
    m_clientLink.owner = this;
    m_forwardingLink.owner = this;
    AllocatorLockScope lock(m_pageSource);
    m_pageSource->m_clients.Append(&m_clientLink);
    if (!(m_allocatorFlags & kAllocatorNotForwarded))
        m_pageSource->m_forwarding.Append(&m_forwardingLink);
}

void Allocator::UnregisterFromPageSource()
{
    if (!m_pageSource)
        return;
    AllocatorLockScope lock(m_pageSource);
    AllocatorList& clients = m_pageSource->m_clients;
    for (AllocatorLink* n = clients.first; n; n = n->next)
        if (n == &m_clientLink) {
            clients.Unlink(n);
            break;
        }
    AllocatorList& forwarding = m_pageSource->m_forwarding;
    for (AllocatorLink* n = forwarding.first; n; n = n->next)
        if (n == &m_forwardingLink) {
            forwarding.Unlink(n);
            break;
        }
}

bool Allocator::ForwardFree(void* pointer, uint64_t size)
{
    if (m_forwarding.IsEmpty())
        return false;
    Allocator* target = nullptr;
    {
        AllocatorLockScope lock(this);
        for (AllocatorLink* n = m_forwarding.first; n; n = n->next)
            if (n->owner->InOwnRegion(pointer)) {
                target = n->owner->RootOrSelf();
                break;
            }
    }
    if (!target)
        return false;
    target->Free(pointer, size);
    return true;
}

Allocator* Allocator::FindExpansion(const void* pointer)
{
    for (AllocatorLink* n = m_expansions.first; n; n = n->next)
        if (n->owner->InOwnRegion(pointer))
            return n->owner;
    return nullptr;
}

void Allocator::InsertAvailable(Allocator* expansion)
{
    expansion->m_availableLink.owner = expansion;
    m_available.PushFront(&expansion->m_availableLink);
    // One bubble pass keeps the list in ascending order of free bytes.
    AllocatorLink* a = m_available.first;
    while (a && a->next) {
        AllocatorLink* b = a->next;
        if (a->owner->GetFreeBytes() >= b->owner->GetFreeBytes()) {
            // swap a and b: a moves one place toward the tail
            AllocatorLink* before = a->prev;
            AllocatorLink* after = b->next;
            if (before)
                before->next = b;
            else
                m_available.first = b;
            if (after)
                after->prev = a;
            else
                m_available.last = a;
            b->prev = before;
            b->next = a;
            a->prev = b;
            a->next = after;
        } else {
            a = b;
        }
    }
}

void Allocator::RemoveAvailable(Allocator* expansion)
{
    if (!expansion->m_availableLink.owner)
        return;
    m_available.Unlink(&expansion->m_availableLink);
    expansion->m_availableLink.owner = nullptr;
}

void Allocator::ReleaseExpansion(Allocator* expansion)
{
    RemoveAvailable(expansion);
    m_expansions.Unlink(&expansion->m_expansionLink);
    expansion->Release();
}

void* Allocator::AllocateFromExpansions(uint64_t size, uint64_t alignment, bool useFor, Allocator* owner, void** info)
{
    if ((m_allocatorFlags & kAllocatorIsExpansion) || !m_pageSource)
        return nullptr;
    for (AllocatorLink* n = m_available.first; n; n = n->next) {
        Allocator* expansion = n->owner;
        if (expansion->GetFreeBytes() < size)
            continue;
        void* block = useFor ? expansion->AllocateFor(size, alignment, owner, info)
                             : expansion->Allocate(size, alignment, info);
        if (block) {
            if (expansion->GetFreeBytes() == 0)
                RemoveAvailable(expansion);
            return block;
        }
    }
    Allocator* expansion = CreateExpansion(size);
    if (!expansion)
        return nullptr;
    m_expansions.Append(&expansion->m_expansionLink);
    expansion->m_allocatorFlags |= kAllocatorNoRetry | kAllocatorIsExpansion | (m_allocatorFlags & kAllocatorCheckOwner);
    expansion->SetTag(GetTag());
    void* block = useFor ? expansion->AllocateFor(size, alignment, owner, info)
                         : expansion->Allocate(size, alignment, info);
    if (!block && expansion->IsEmpty()) {
        // A new expansion that cannot serve the request would otherwise stay forever unused.
        ReleaseExpansion(expansion);
        return nullptr;
    }
    if (expansion->GetFreeBytes() != 0)
        InsertAvailable(expansion);
    return block;
}

bool Allocator::FreeIntoExpansion(void* pointer, uint64_t size, Allocator* hint, bool viaFreeIfNotNull)
{
    if (m_allocatorFlags & kAllocatorIsExpansion)
        return false;
    Allocator* expansion = hint ? hint : FindExpansion(pointer);
    if (!expansion)
        return false;
    if (viaFreeIfNotNull)
        expansion->FreeIfNotNull(pointer, size);
    else
        expansion->Free(pointer, size);
    if (expansion->IsEmpty()) {
        ReleaseExpansion(expansion);
    } else if (!expansion->m_availableLink.owner) {
        InsertAvailable(expansion);
    }
    return true;
}

Allocator* Allocator::PrepareExpansion(Allocator* expansion, uint64_t objectSize)
{
    expansion->SetHolder(m_backing, objectSize);
    expansion->m_allocatorFlags |= m_allocatorFlags & kAllocatorNotForwarded;
    expansion->m_root = m_root ? m_root : this;
    if (Failed(expansion->Initialize(m_pageSource, kLockNone, nullptr, m_backing))) {
        expansion->Release();
        return nullptr;
    }
    return expansion;
}

Allocator* Allocator::CreateSizedExpansion(uint64_t minimumSize, uint64_t unit)
{
    uint64_t objectSize = ExpansionObjectSize();
    void* storage = objectSize ? AllocateMemoryFor(objectSize, m_backing, 8, this) : nullptr;
    if (!storage)
        return nullptr;
    Allocator* expansion = PrepareExpansion(ConstructExpansion(storage), objectSize);
    if (!expansion)
        return nullptr;
    const bool fixed = (m_allocatorFlags & kAllocatorFixedGrowth) != 0;
    uint32_t n = fixed ? 0 : (m_expansions.count + 1 < kMaxExpansionDoublings ? m_expansions.count + 1
                                                                              : kMaxExpansionDoublings);
    for (;;) {
        uint64_t size = fixed ? m_growthSize : (m_growthSize << n);
        if (!fixed && size < minimumSize && unit)
            size = (minimumSize + unit - 1) / unit * unit;
        if (Succeeded(ConfigureExpansion(expansion, size)))
            return expansion;
        if (n == 0)
            break;
        --n;
    }
    expansion->Release();
    return nullptr;
}

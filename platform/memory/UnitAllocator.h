#pragma once
// UnitAllocator: divides one region into equal units and hands out runs of consecutive units.
// Small requests take the lowest free unit; runs of more than eight units are placed as high as
// possible, so large and small runs grow from opposite ends. Base of the page manager (64 MiB
// units) and of the small-block area inside every heap. Locking as the base Allocator.
#include "platform/memory/Allocator.h"
#include "platform/memory/BlockSpan.h"

struct UnitDescriptor {
    uint64_t address;
    uint64_t requestedSize;  // on the first unit of a run in use: the size asked for
    uint64_t size;
    UnitDescriptor* lower;   // free list: toward lower addresses; used list: next entry
    UnitDescriptor* higher;  // free list: toward higher addresses; used list: previous entry
    uint32_t offset;
    uint32_t flags;          // bits 0-15 run length, bit 16 placed from the top, 0x40000 in use
};

constexpr uint32_t kUnitRunMask = 0xFFFF;
constexpr uint32_t kUnitFromTop = 0x10000;
constexpr uint32_t kUnitInUse = 0x40000;

class UnitAllocator : public Allocator {
public:
    UnitAllocator() = default;
    ~UnitAllocator() override = default;

    // memory null: the region is taken from the page source.
    Result Configure(uint64_t regionSize, uint64_t unitSize, void* memory);

    void Shutdown() override;
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override;
    void* AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info) override;
    void Free(void* pointer, uint64_t size) override;
    void FreeIfNotNull(void* pointer, uint64_t size) override;
    bool IsEmpty() override;
    // The descriptor of the unit holding the pointer (own region), else null.
    void* GetBlockInfo(const void* pointer) override;
    uint64_t GetFreeBytes() override { return m_regionSize - m_usedBytes; }
    Allocator* CreateExpansion(uint64_t minimumSize) override;

    uint64_t GetUnitSize() const { return m_unitSize; }
    uint64_t GetUsedBytes() const { return m_usedBytes; }
    uint32_t GetDescriptorCount() const { return m_descriptorCount; }
    uint32_t GetFreeCount() const { return m_freeCount; }

protected:
    // Takes a run from the own region (under the lock); null when none fits.
    void* TakeRun(uint64_t size, void** info);
    // Frees the run starting at the pointer's unit (own region, under the lock); its length in units, 0 when none.
    uint32_t FreeRun(void* pointer);
    UnitDescriptor* DescriptorOf(const void* pointer) const;
    // Unit number of an offset from the region base (a shift for power-of-two units).
    uint64_t UnitIndex(uint64_t offset) const { return m_unitShift ? offset >> m_unitShift : offset / m_unitSize; }
    // The full allocate path: own region, then expansions.
    void* AllocateUnits(uint64_t size, uint64_t alignment, bool useFor, Allocator* owner, void** info);

    uint64_t ExpansionObjectSize() const override { return sizeof(UnitAllocator); }
    Allocator* ConstructExpansion(void* storage) override { return new (storage) UnitAllocator(); }
    Result ConfigureExpansion(Allocator* expansion, uint64_t regionSize) override;

    uint64_t m_unitSize = 0;
    uint32_t m_unitShift = 0;  // log2 of the unit size when it is a power of two, else 0
    uint64_t m_usedBytes = 0;
    uint8_t* m_takenRegion = nullptr;
    UnitDescriptor* m_descriptors = nullptr;
    UnitDescriptor* m_usedFirst = nullptr;
    uint32_t m_usedCount = 0;
    UnitDescriptor* m_freeHint = nullptr;
    uint32_t m_freeCount = 0;
    UnitDescriptor* m_freeLowest = nullptr;
    UnitDescriptor* m_freeHighest = nullptr;
    uint32_t m_descriptorCount = 0;
    uint8_t m_givesBackByFreeRegion = 0;

private:
    void InsertFree(UnitDescriptor* d);
    void RemoveFree(UnitDescriptor* d);
    void PushUsed(UnitDescriptor* d);
    void RemoveUsed(UnitDescriptor* d);
};

// SmallBlockArea: the units from which a heap's size-class block allocators take their regions.
// Records, for every unit in use, the allocator that asked for it, so a free finds its class in
// constant time, and that allocator's block span (BlockSpan.h). Only reached under the owning
// heap's class lock, except the reads of OwnerInOwnRegion and GetUnitSpans (see there).
class SmallBlockArea final : public UnitAllocator {
public:
    SmallBlockArea() = default;
    ~SmallBlockArea() override = default;

    // The region is taken from the page source (the heap).
    Result Configure(uint64_t regionSize, uint64_t unitSize);

    void Shutdown() override;
    void* Allocate(uint64_t, uint64_t, void**) override { return nullptr; }
    void* AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info) override;
    void Free(void*, uint64_t) override {}
    void FreeIfNotNull(void* pointer, uint64_t size) override;
    Allocator* CreateExpansion(uint64_t minimumSize) override;

    // The allocator recorded for the unit holding the pointer, searching expansions; null when none.
    Allocator* FindOwner(const void* pointer);
    // The same for a pointer of the own region only (no expansion walk, so no lock is needed to
    // read the entry of a unit the caller holds a block in); null outside the own region.
    Allocator* OwnerInOwnRegion(const void* pointer) const
    {
        if (!InOwnRegion(pointer))
            return nullptr;
        const uint64_t index = UnitIndex(static_cast<const uint8_t*>(pointer) - m_regionBase);
        return index < m_unitCount ? m_owners[index] : nullptr;
    }
    // For each unit of the own region, a copy of the block span of the allocator owning it (the
    // empty span where none, or where the owner has none); GetUnitCount entries. A copy saves the
    // reader a dependent load. An entry is fixed while a block of its unit is in use, so the
    // holder of a block may read it without the lock.
    const BlockSpan* GetUnitSpans() const { return m_spans; }
    uint64_t GetUnitCount() const { return m_unitCount; }

protected:
    uint64_t ExpansionObjectSize() const override { return sizeof(SmallBlockArea); }
    Allocator* ConstructExpansion(void* storage) override { return new (storage) SmallBlockArea(); }
    Result ConfigureExpansion(Allocator* expansion, uint64_t regionSize) override;

private:
    uint64_t TableBytes() const { return (sizeof(Allocator*) + sizeof(BlockSpan)) * m_unitCount; }
    void RecordOwner(void* run, uint64_t size, Allocator* owner);
    void ClearOwner(void* run);

    uint64_t m_unitCount = 0;
    Allocator** m_owners = nullptr;      // m_unitCount entries, followed by
    BlockSpan* m_spans = nullptr;        // m_unitCount entries, in the same allocation
};

#include "render/commands/GpuSlotPool.h"

#include "gpu/object/GpuResource.h"

#include <bit>
#include <mutex>

GpuSlotPool::GpuSlotPool(const Config& config, ChunkSource source, void* context)
    : m_config(config), m_source(source), m_context(context)
{
}

GpuSlotPool::~GpuSlotPool()
{
    for (GpuSlotChunk& chunk : m_chunks)
        if (chunk.buffer != nullptr)
            chunk.buffer->Release();
}

GpuSlotCell* GpuSlotPool::CellOf(uint32_t cellId)
{
    const uint32_t chunk = cellId / m_config.cellsPerChunk;
    if (chunk >= m_chunks.size())
        return nullptr;
    return &m_chunks[chunk].cells[cellId % m_config.cellsPerChunk];
}

void GpuSlotPool::ListCell(uint32_t cellId, GpuSlotCell& cell)
{
    std::vector<uint16_t>& list = m_classLists[cell.classIndex];
    cell.listPosition = static_cast<uint16_t>(list.size());
    list.push_back(static_cast<uint16_t>(cellId));
}

void GpuSlotPool::UnlistCell(GpuSlotCell& cell)
{
    if (cell.listPosition == GpuSlotCell::kNotListed)
        return;
    std::vector<uint16_t>& list = m_classLists[cell.classIndex];
    const uint16_t moved = list.back();
    list[cell.listPosition] = moved;
    CellOf(moved)->listPosition = cell.listPosition;
    list.pop_back();
    cell.listPosition = GpuSlotCell::kNotListed;
}

bool GpuSlotPool::TakeChunk()
{
    if (!m_chunks.empty() || m_source == nullptr)
        return false;
    GpuSlotChunkRequest request;
    request.bytes = m_config.ChunkBytes();
    GpuResource* buffer = m_source(m_context, request, *this);
    if (buffer == nullptr)
        return false;
    GpuSlotChunk chunk;
    chunk.cells.resize(m_config.cellsPerChunk);
    chunk.buffer = buffer;
    m_chunks.push_back(std::move(chunk));
    // Listed from the highest id down, so that cells are used from the lowest up.
    const uint32_t first = static_cast<uint32_t>(m_chunks.size() - 1) * m_config.cellsPerChunk;
    for (uint32_t i = m_config.cellsPerChunk; i-- > 0;)
        m_freeCells.push_back(static_cast<uint16_t>(first + i));
    return true;
}

int32_t GpuSlotPool::Allocate(uint32_t bytes)
{
    const uint64_t units = (uint64_t{bytes} + m_config.unitBytes - 1) / m_config.unitBytes;
    if (units == 0 || units > kMaxSlotUnits)
        return -1;
    const auto b = static_cast<uint32_t>(units);
    std::lock_guard<host::CriticalSection> lock(m_lock);
    for (;;) {
        std::vector<uint16_t>& list = m_classLists[b - 1];
        if (!list.empty()) {
            const uint16_t cellId = list.back();
            GpuSlotCell& cell = *CellOf(cellId);
            ++cell.inUse;
            const auto s = static_cast<uint32_t>(std::countr_zero(cell.freeMask));
            cell.freeMask &= cell.freeMask - 1;
            if (cell.freeMask == 0) {
                cell.listPosition = GpuSlotCell::kNotListed;
                list.pop_back();
            }
            return static_cast<int32_t>(uint32_t{cellId} * kCellUnits + s * b);
        }
        if (!m_freeCells.empty()) {
            const uint16_t cellId = m_freeCells.back();
            m_freeCells.pop_back();
            GpuSlotCell& cell = *CellOf(cellId);
            const uint32_t slots = kCellUnits / b;
            cell.slotUnits = static_cast<uint8_t>(b);
            cell.inUse = 1;
            cell.classIndex = static_cast<uint8_t>(b - 1);
            cell.listPosition = GpuSlotCell::kNotListed;
            cell.freeMask = (slots == 64 ? ~uint64_t{0} : (uint64_t{1} << slots) - 1) & ~uint64_t{1};
            if (cell.freeMask != 0)
                ListCell(cellId, cell);
            return static_cast<int32_t>(uint32_t{cellId} * kCellUnits);
        }
        // One chunk at most: once it is full, callers fall back to buffers of their own.
        if (!TakeChunk())
            return -1;
    }
}

void GpuSlotPool::Free(int32_t slot)
{
    if (slot < 0)
        return;
    std::lock_guard<host::CriticalSection> lock(m_lock);
    const uint32_t cellId = static_cast<uint32_t>(slot) / kCellUnits;
    GpuSlotCell* cell = CellOf(cellId);
    // An id beyond the pool, inside a cell not in use, off a slot's start, or of a slot that is
    // free already is not a slot this pool handed out.
    if (cell == nullptr || cell->inUse == 0 || cell->slotUnits == 0)
        return;
    const uint32_t unit = static_cast<uint32_t>(slot) % kCellUnits;
    if (unit % cell->slotUnits != 0)
        return;
    const uint32_t s = unit / cell->slotUnits;
    if (s >= kCellUnits / cell->slotUnits || (cell->freeMask >> s & 1) != 0)
        return;
    if (cell->inUse == 1) {
        UnlistCell(*cell);
        cell->freeMask = 0;
        cell->inUse = 0;
        m_freeCells.push_back(static_cast<uint16_t>(cellId));
        return;
    }
    if (cell->freeMask == 0)
        ListCell(cellId, *cell);
    cell->freeMask |= uint64_t{1} << s;
    --cell->inUse;
}

const GpuSlotChunk* GpuSlotPool::ChunkOf(int32_t slot) const
{
    if (slot < 0)
        return nullptr;
    const uint32_t chunk = static_cast<uint32_t>(slot) / kCellUnits / m_config.cellsPerChunk;
    return chunk < m_chunks.size() ? &m_chunks[chunk] : nullptr;
}

uint32_t GpuSlotPool::ByteOffset(int32_t slot) const
{
    const uint32_t unitsPerChunk = kCellUnits * m_config.cellsPerChunk;
    return slot < 0 ? 0 : static_cast<uint32_t>(slot) % unitsPerChunk * m_config.unitBytes;
}

uint32_t GpuSlotPool::FreeCellCount() const
{
    std::lock_guard<host::CriticalSection> lock(m_lock);
    return static_cast<uint32_t>(m_freeCells.size());
}

uint32_t GpuSlotPool::ClassListSize(uint32_t units) const
{
    std::lock_guard<host::CriticalSection> lock(m_lock);
    return units >= 1 && units <= kMaxSlotUnits ? static_cast<uint32_t>(m_classLists[units - 1].size()) : 0;
}

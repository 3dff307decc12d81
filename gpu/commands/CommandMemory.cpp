#include "gpu/commands/CommandMemory.h"

void CommandMemory::Attach(uint8_t* base, uint32_t halfSize)
{
    m_base = base;
    m_halfSize = halfSize;
    m_halfIndex = 1;
    BeginFrame();
}

void CommandMemory::BeginFrame()
{
    m_halfIndex ^= 1;
    m_half = m_base != nullptr ? m_base + static_cast<uint64_t>(m_halfIndex) * m_halfSize : nullptr;
    m_bottom.store(0, std::memory_order_relaxed);
    m_top.store(0, std::memory_order_relaxed);
    m_overflow.store(false, std::memory_order_release);
}

uint8_t* CommandMemory::TakeBottom(uint32_t bytes)
{
    const uint32_t start = m_bottom.fetch_add(bytes, std::memory_order_acq_rel);
    if (m_half == nullptr || !Fits(uint64_t(start) + bytes, m_top.load(std::memory_order_acquire))) {
        // A refused request gives its bytes back, so that smaller requests may still fit.
        m_bottom.fetch_sub(bytes, std::memory_order_acq_rel);
        m_overflow.store(true, std::memory_order_release);
        return nullptr;
    }
    return m_half + start;
}

uint8_t* CommandMemory::TakeTop(uint32_t bytes)
{
    const uint32_t taken = m_top.fetch_add(bytes, std::memory_order_acq_rel);
    const uint64_t top = uint64_t(taken) + bytes;
    if (m_half == nullptr || !Fits(m_bottom.load(std::memory_order_acquire), top)) {
        m_top.fetch_sub(bytes, std::memory_order_acq_rel);
        m_overflow.store(true, std::memory_order_release);
        return nullptr;
    }
    return m_half + (m_halfSize - top);
}

uint8_t* CommandMemory::PlaceMergedList(uint32_t count)
{
    const uint64_t bytes = uint64_t(count) * 16;
    if (bytes > m_halfSize) {
        m_overflow.store(true, std::memory_order_release);
        return nullptr;
    }
    return TakeBottom(static_cast<uint32_t>(bytes));
}

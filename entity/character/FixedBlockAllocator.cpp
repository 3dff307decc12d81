#include "entity/character/FixedBlockAllocator.h"

FixedBlockAllocator::FixedBlockAllocator(Allocator* parent, uint64_t blockSize, uint32_t count)
    : m_parent(parent), m_blockSize(blockSize), m_count(count)
{
    if (parent != nullptr && blockSize != 0 && count != 0) {
        m_blocks = static_cast<uint8_t*>(parent->Allocate(blockSize * count, 16, nullptr));
    }
    if (m_blocks == nullptr) {
        m_count = 0;
    }
}

FixedBlockAllocator::~FixedBlockAllocator()
{
    if (m_blocks != nullptr) {
        m_parent->Free(m_blocks, m_blockSize * m_count);
    }
}

bool FixedBlockAllocator::InBlocks(const void* pointer) const
{
    const auto* p = static_cast<const uint8_t*>(pointer);
    return m_blocks != nullptr && p >= m_blocks && p < m_blocks + m_blockSize * m_count;
}

void* FixedBlockAllocator::Allocate(uint64_t size, uint64_t alignment, void** info)
{
    if (m_blocks != nullptr && size == m_blockSize && m_handedOut < m_count) {
        return m_blocks + m_blockSize * m_handedOut++;
    }
    return m_parent != nullptr ? m_parent->Allocate(size, alignment, info) : nullptr;
}

void FixedBlockAllocator::Free(void* pointer, uint64_t size)
{
    if (pointer == nullptr || InBlocks(pointer)) {
        return;
    }
    if (m_parent != nullptr) {
        m_parent->Free(pointer, size);
    }
}

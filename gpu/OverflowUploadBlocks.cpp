#include "gpu/OverflowUploadBlocks.h"

#include <cstring>
#include <new>

namespace {
constexpr std::align_val_t kOverflowBlockAlignment{256};

uint8_t* NextBlock(uint8_t* block)
{
    uint8_t* next = nullptr;
    std::memcpy(&next, block + OverflowUploadBlocks::kUsableBytes, sizeof(next));
    return next;
}
}  // namespace

OverflowUploadBlocks::~OverflowUploadBlocks()
{
    FreeList(0);
    FreeList(1);
}

uint8_t* OverflowUploadBlocks::Allocate(uint32_t size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_head[m_parity] == nullptr || m_remaining < size) {
        // A 256th block would wrap the frame's 8-bit block count and lose blocks at the hand-off.
        if (size > kUsableBytes || m_count[m_parity] >= kMaxBlocks)
            return nullptr;
        auto* block = static_cast<uint8_t*>(::operator new(kBlockSize, kOverflowBlockAlignment, std::nothrow));
        if (block == nullptr)
            return nullptr;
        std::memcpy(block + kUsableBytes, &m_head[m_parity], sizeof(uint8_t*));
        m_head[m_parity] = block;
        ++m_count[m_parity];
        ++m_live;
        m_remaining = kUsableBytes;
        m_offset = 0;
    }
    uint8_t* memory = m_head[m_parity] + m_offset;
    m_remaining -= size;
    m_offset += size;
    return memory;
}

uint32_t OverflowUploadBlocks::EndFrame()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const uint32_t finished = m_count[m_parity];
    m_handOff.clear();
    for (uint8_t* block = m_head[m_parity]; block != nullptr; block = NextBlock(block))
        m_handOff.push_back(block);
    m_parity ^= 1;
    FreeList(m_parity);
    m_remaining = 0;
    m_offset = 0;
    return finished;
}

void OverflowUploadBlocks::FreeList(uint32_t parity)
{
    for (uint8_t* block = m_head[parity]; block != nullptr;) {
        uint8_t* next = NextBlock(block);
        ::operator delete(block, kOverflowBlockAlignment);
        --m_live;
        block = next;
    }
    m_head[parity] = nullptr;
    m_count[parity] = 0;
}

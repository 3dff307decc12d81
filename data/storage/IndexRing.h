#pragma once
// IndexRing: a bounded multi-producer multi-consumer ring of items (16-bit indices for the free
// queue slots and status entries, 48-byte request records for the decompression service).
// One place always stays empty, so a ring of Capacity holds Capacity - 1 items.
//
// A producer reserves a write position by compare-exchange, stores its item, then advances the
// write-commit index from its own position, so commits happen in reservation order; consumers do
// the same on the read side. Readers see only committed items; writers never overtake the
// read-commit index. Lock-free; no allocation.
#include <atomic>
#include <cstdint>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Waits that spin with pause instructions doubling from 1 to 256, then give up the time slice
// and start again.
class SpinBackoff {
public:
    void Pause()
    {
        if (m_spins > 256) {
            std::this_thread::yield();
            m_spins = 1;
            return;
        }
        for (uint32_t i = 0; i < m_spins; ++i) {
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
        m_spins *= 2;
    }

private:
    uint32_t m_spins = 1;
};

template <class T, uint32_t Capacity>
class IndexRing {
    static_assert(Capacity >= 2, "a ring needs room for one item and the empty place");

public:
    // False when the ring is full.
    bool TryPush(const T& item)
    {
        uint32_t position = m_writeReserve.load(std::memory_order_relaxed);
        for (;;) {
            const uint32_t next = (position + 1) % Capacity;
            if (next == m_readCommit.load(std::memory_order_acquire)) return false;
            if (m_writeReserve.compare_exchange_weak(position, next, std::memory_order_acq_rel)) break;
        }
        m_items[position] = item;
        CommitInOrder(m_writeCommit, position);
        return true;
    }

    // Waits while the ring is full.
    void Push(const T& item)
    {
        SpinBackoff backoff;
        while (!TryPush(item)) backoff.Pause();
    }

    // False when the ring is empty.
    bool TryPop(T* item)
    {
        uint32_t position = m_readReserve.load(std::memory_order_relaxed);
        for (;;) {
            if (position == m_writeCommit.load(std::memory_order_acquire)) return false;
            const uint32_t next = (position + 1) % Capacity;
            if (m_readReserve.compare_exchange_weak(position, next, std::memory_order_acq_rel)) break;
        }
        *item = m_items[position];
        CommitInOrder(m_readCommit, position);
        return true;
    }

    bool IsEmpty() const
    {
        return m_readCommit.load(std::memory_order_acquire) == m_writeCommit.load(std::memory_order_acquire);
    }
    uint32_t Count() const
    {
        const uint32_t write = m_writeCommit.load(std::memory_order_acquire);
        const uint32_t read = m_readCommit.load(std::memory_order_acquire);
        return (write + Capacity - read) % Capacity;
    }
    static constexpr uint32_t Usable() { return Capacity - 1; }

private:
    // Moves `commit` from `position` to the next place once every earlier reservation committed.
    static void CommitInOrder(std::atomic<uint32_t>& commit, uint32_t position)
    {
        const uint32_t next = (position + 1) % Capacity;
        SpinBackoff backoff;
        uint32_t expected = position;
        while (!commit.compare_exchange_weak(expected, next, std::memory_order_release, std::memory_order_relaxed)) {
            expected = position;
            backoff.Pause();
        }
    }

    alignas(64) std::atomic<uint32_t> m_writeReserve{0};
    alignas(64) std::atomic<uint32_t> m_writeCommit{0};
    alignas(64) std::atomic<uint32_t> m_readReserve{0};
    alignas(64) std::atomic<uint32_t> m_readCommit{0};
    T m_items[Capacity];
};

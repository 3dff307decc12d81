#pragma once
// CountedHold: a hold on a 32-bit counter that another object owns: taking it increments the
// counter, dropping it decrements it (both atomic), and taking a new hold drops the one held
// before. Embedded by the holder; the counter must outlive the hold. Not locked itself.
#include <atomic>
#include <cstdint>

class CountedHold {
public:
    CountedHold() = default;
    CountedHold(const CountedHold&) = delete;
    CountedHold& operator=(const CountedHold&) = delete;
    ~CountedHold() { Drop(); }

    void Take(std::atomic<int32_t>* counter)
    {
        Drop();
        if (counter != nullptr) {
            counter->fetch_add(1);
            m_counter = counter;
        }
    }
    void Drop()
    {
        if (m_counter != nullptr) {
            m_counter->fetch_sub(1);
            m_counter = nullptr;
        }
    }
    bool IsHeld() const { return m_counter != nullptr; }
    const std::atomic<int32_t>* Get() const { return m_counter; }

private:
    std::atomic<int32_t>* m_counter = nullptr;
};

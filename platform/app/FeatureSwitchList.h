#pragma once
// FeatureSwitchList: the application's named switches, each enabled or not, printed by the
// system report of a crash. Fixed room, no allocation: the crash path reads it as it stands.
// Names are texts that outlive the list (literals). Add and Set belong to the main thread;
// reading is safe from any thread, a crashing one included.
#include <atomic>
#include <cstdint>

class FeatureSwitchList {
public:
    static constexpr uint32_t kCapacity = 32;

    // False when the name is listed already or the list is full.
    bool Add(const char* name, bool enabled);
    // False when the name is not listed.
    bool Set(const char* name, bool enabled);
    // -1 when the name is not listed, else 0 or 1.
    int32_t IsEnabled(const char* name) const;
    uint32_t Count() const { return m_count.load(std::memory_order_acquire); }
    const char* NameAt(uint32_t index) const { return index < Count() ? m_names[index] : nullptr; }
    bool EnabledAt(uint32_t index) const { return index < Count() && m_enabled[index].load(std::memory_order_acquire); }

private:
    int32_t Find(const char* name) const;

    const char* m_names[kCapacity] = {};
    std::atomic<bool> m_enabled[kCapacity] = {};
    std::atomic<uint32_t> m_count{0};
};

#pragma once
// ActionMotionSlot: the current action motion of one character, constructed in place in 248
// bytes of inline storage (no heap allocation) and destroyed in place. It lives inside the
// character's state component, which ticks it every frame. Every kind placed in the storage is
// checked against its size and alignment when the placing code is compiled. Main thread.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "game/services/ActionMotion.h"

class DeltaTimer;

class ActionMotionSlot {
public:
    static constexpr size_t kStorageSize = 248;
    static constexpr size_t kStorageAlignment = 16;

    // A motion kind that the inline storage can hold.
    template <class T>
    static constexpr bool kFits = std::is_base_of_v<ActionMotion, T> && sizeof(T) <= kStorageSize &&
                                  alignof(T) <= kStorageAlignment;

    ActionMotionSlot() = default;
    ~ActionMotionSlot() { Destroy(); }
    ActionMotionSlot(const ActionMotionSlot&) = delete;
    ActionMotionSlot& operator=(const ActionMotionSlot&) = delete;

    // Finishes and destroys the current motion, then builds a push (kind 1) or a leap (kind 2)
    // from the description; null for other kinds. The caller sets its listener and starts it.
    ActionMotion* Replace(const ActionMotionDescription& description);

    // Destroys the current motion in place and constructs a T there; a kind that does not fit
    // the storage does not compile.
    template <class T, class... Args>
        requires kFits<T>
    T* Emplace(Args&&... args)
    {
        Destroy();
        T* motion = ::new (static_cast<void*>(m_storage)) T(std::forward<Args>(args)...);
        m_current = motion;
        return motion;
    }

    // Destroys the current motion in place (its listener hears of it).
    void Destroy();
    // The owner's per-frame step: ticks the motion while it is active or keeps itself ticked,
    // otherwise destroys it. True while a motion remains.
    bool Tick(const DeltaTimer& timer);
    // A state change of the owner finishes the current motion.
    void OnStateChanged();

    ActionMotion* Current() const { return m_current; }

    uint32_t owner = 0;

private:
    ActionMotion* m_current = nullptr;
    alignas(kStorageAlignment) unsigned char m_storage[kStorageSize];
};

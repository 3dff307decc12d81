#pragma once
// StateMachine: a record embedded in its owner that holds the owner's current state and that
// state's handler. Handlers are the owner's member functions, kept by the owner in a table
// indexed by state id and found through the lookup. A handler receives event 0 when its state is
// entered, event 2 when it is left, and the owner's own events (its per-frame update, ...) in
// between. Owners enter their first state themselves (Start). No lock: the owner's thread only.
#include <cstdint>

// A member function of the owner: called as function(owner address + adjustment, event, argument).
struct StateHandler {
    using Function = int64_t (*)(void* self, int32_t event, void* argument);
    Function function = nullptr;
    int32_t adjustment = 0;
};

class StateMachine {
public:
    static constexpr int32_t kEventEnter = 0;
    static constexpr int32_t kEventLeave = 2;

    using Lookup = StateHandler (*)(int32_t state);

    StateMachine(void* owner, Lookup lookup) : m_owner(owner), m_lookup(lookup) {}

    // Leaves the current state, then looks up and enters `state`; answers what entering answers.
    // Changing to the current state leaves and re-enters it.
    int64_t ChangeState(int32_t state)
    {
        Call(kEventLeave, nullptr);
        m_state = state;
        m_handler = m_lookup(state);
        return Call(kEventEnter, nullptr);
    }

    // Enters the first state without leaving any.
    int64_t Start(int32_t state)
    {
        m_state = state;
        m_handler = m_lookup(state);
        return Call(kEventEnter, nullptr);
    }

    // Passes an event to the current state's handler; 0 without a handler.
    int64_t Call(int32_t event, void* argument) const
    {
        if (m_handler.function == nullptr) {
            return 0;
        }
        return m_handler.function(static_cast<char*>(m_owner) + m_handler.adjustment, event, argument);
    }

    int32_t GetState() const { return m_state; }
    void* GetOwner() const { return m_owner; }

    // The handler value of a member function `Method` of `Owner`.
    template <class Owner, int64_t (Owner::*Method)(int32_t, void*)>
    static StateHandler HandlerOf()
    {
        return StateHandler{[](void* self, int32_t event, void* argument) -> int64_t {
                                return (static_cast<Owner*>(self)->*Method)(event, argument);
                            },
                            0};
    }

private:
    void* m_owner;
    StateHandler m_handler{};
    Lookup m_lookup;
    int32_t m_state = 0;
};

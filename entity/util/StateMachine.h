#pragma once
// The two state records that gameplay objects of the script layer embed (scripts, encounter
// phases, music controllers, spawn elements, sub-managers). Both call the handler of the state
// being left with event 2 and the handler of the new state with event 0; owners send event 1 with
// the frame context every frame and use events 3 and above as their own commands. A handler
// ignores the events it does not use.
//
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
    static constexpr int32_t kEventUpdate = 1;
    static constexpr int32_t kEventLeave = 2;
    static constexpr int32_t kEventFirstCommand = 3;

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

// SimpleStateMachine: the plain-function variant. Each state's handler is a function of (owner,
// event, argument) found through the owner's lookup, which indexes a static table by state id
// (ids outside the table are never passed). A handler that changes state while it runs sees the
// new state stored already; the nested change completes before the outer call returns. No lock:
// the owner's thread only.
class SimpleStateMachine {
public:
    using Handler = void (*)(void* owner, int32_t event, void* argument);
    using Lookup = Handler (*)(int32_t state);

    // Stores owner and lookup and enters state 0 (no leave event).
    void Start(void* owner, Lookup lookup)
    {
        m_owner = owner;
        m_lookup = lookup;
        m_state = 0;
        m_handler = m_lookup(0);
        Send(StateMachine::kEventEnter, nullptr);
    }

    // Leaves the current state and enters `state`, even when it is the current one.
    void ChangeState(int32_t state)
    {
        Send(StateMachine::kEventLeave, nullptr);
        m_state = state;
        m_handler = m_lookup(state);
        Send(StateMachine::kEventEnter, nullptr);
    }

    // As ChangeState, but nothing at all happens when `state` is the current one.
    void ChangeStateIfDifferent(int32_t state)
    {
        if (state != m_state) {
            ChangeState(state);
        }
    }

    // Passes an event (1: the frame context; 3 and above: the owner's commands) to the current
    // handler; nothing before Start.
    void Send(int32_t event, void* argument) const
    {
        if (m_handler != nullptr) {
            m_handler(m_owner, event, argument);
        }
    }

    int32_t GetState() const { return m_state; }
    void* GetOwner() const { return m_owner; }

private:
    void* m_owner = nullptr;
    Handler m_handler = nullptr;
    Lookup m_lookup = nullptr;
    int32_t m_state = 0;
};

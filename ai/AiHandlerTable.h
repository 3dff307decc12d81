#pragma once
// AiHandlerTable: a dispatch table of member-function handlers that an AI owner indexes by a
// number from its data: the mode node by mode, the action-request runner by the action id of a
// data table 357 row, the action-sequence runner by step kind. A table is constant data, built
// before the program runs; ids the owner has no behaviour for hold the owner's empty handler.
// An index at or beyond the table's size calls nothing. Read-only, so any thread may call.
#include <cstddef>
#include <cstdint>

// Table sizes and the ids whose entry does nothing.
constexpr size_t kAiModeHandlerCount = 4;
constexpr size_t kAiCommandHandlerCount = 50;
constexpr size_t kAiStepHandlerCount = 38;
constexpr uint32_t kAiEmptyCommandHandlers[] = {0, 10, 11, 13, 14};
constexpr uint32_t kAiEmptyStepHandlers[] = {0, 9, 10, 11};

template <class Owner, class Argument, size_t N>
class AiHandlerTable {
public:
    using Handler = void (Owner::*)(const Argument&);

    // Every entry the owner's empty handler; Set fills the ids the owner serves.
    constexpr explicit AiHandlerTable(Handler empty) : m_empty(empty)
    {
        for (size_t i = 0; i < N; ++i)
            m_entries[i] = empty;
    }
    // An id beyond the table does not compile in a constant table.
    constexpr void Set(uint32_t id, Handler handler) { m_entries[id] = handler; }

    static constexpr size_t Size() { return N; }

    // Calls handler `index` on `owner`; false (nothing called) when the index is beyond the table.
    bool Call(Owner& owner, uint32_t index, const Argument& argument) const
    {
        if (index >= N)
            return false;
        (owner.*m_entries[index])(argument);
        return true;
    }

    bool IsEmpty(uint32_t index) const { return index < N && m_entries[index] == m_empty; }
    Handler At(uint32_t index) const { return index < N ? m_entries[index] : nullptr; }

private:
    Handler m_entries[N] = {};
    Handler m_empty;
};

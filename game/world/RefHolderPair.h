#pragma once
// RefHolderPair: a small holder of two references to reference-counted objects. Its destructor
// releases the second reference, then the first, clearing each, so that an object the second
// depends on is still alive when the second goes. Not thread-safe: one owner.
#include "platform/core/RefCountedObject.h"

class RefHolderPair {
public:
    RefHolderPair() = default;
    // Takes over one reference to each object (either may be null).
    RefHolderPair(RefCountedObject* first, RefCountedObject* second) : m_first(first), m_second(second) {}
    ~RefHolderPair()
    {
        if (m_second != nullptr) {
            RefCountedObject* second = m_second;
            m_second = nullptr;
            second->Release();
        }
        if (m_first != nullptr) {
            RefCountedObject* first = m_first;
            m_first = nullptr;
            first->Release();
        }
    }
    RefHolderPair(const RefHolderPair&) = delete;
    RefHolderPair& operator=(const RefHolderPair&) = delete;

    RefCountedObject* First() const { return m_first; }
    RefCountedObject* Second() const { return m_second; }

private:
    RefCountedObject* m_first = nullptr;
    RefCountedObject* m_second = nullptr;
};

#pragma once
// The target of a frame node or a frame job body, in one of three forms:
//   plain function      f(timer)
//   function of object  g(object, timer)
//   member function     (object + adjustment)->m(timer)
// A delegate is bound when its target is not null. Plain data: copy it freely; it is written
// at start-up on the main thread and only read afterwards.
#include <cstdint>

class DeltaTimer;

enum class DelegateForm : uint8_t { kNone = 0, kPlain = 1, kObjectFunction = 2, kMember = 3 };

class FrameDelegate {
public:
    using PlainFunction = void (*)(DeltaTimer& timer);
    using ObjectFunction = void (*)(void* object, DeltaTimer& timer);

    void BindPlain(PlainFunction function);
    void BindObjectFunction(void* object, ObjectFunction function);
    // Member form through a thunk that receives (object + adjustment).
    void BindMemberThunk(void* object, ObjectFunction thunk, int32_t adjustment);

    template <class T, void (T::*Method)(DeltaTimer&)>
    void BindMember(T* object)
    {
        BindMemberThunk(object, [](void* self, DeltaTimer& timer) { (static_cast<T*>(self)->*Method)(timer); }, 0);
    }

    void Clear() { *this = FrameDelegate(); }
    bool IsBound() const { return m_target != nullptr; }
    DelegateForm Form() const { return m_form; }
    void* Target() const { return m_target; }

    void Invoke(DeltaTimer& timer) const;

private:
    DelegateForm m_form = DelegateForm::kNone;
    void* m_target = nullptr;           // the object, or for the plain form the function itself
    ObjectFunction m_function = nullptr;
    int32_t m_adjustment = 0;
};

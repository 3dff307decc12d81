#include "game/jobs/FrameDelegate.h"

void FrameDelegate::BindPlain(PlainFunction function)
{
    Clear();
    if (function != nullptr) {
        m_form = DelegateForm::kPlain;
        m_target = reinterpret_cast<void*>(function);
    }
}

void FrameDelegate::BindObjectFunction(void* object, ObjectFunction function)
{
    Clear();
    if (object != nullptr && function != nullptr) {
        m_form = DelegateForm::kObjectFunction;
        m_target = object;
        m_function = function;
    }
}

void FrameDelegate::BindMemberThunk(void* object, ObjectFunction thunk, int32_t adjustment)
{
    Clear();
    if (object != nullptr && thunk != nullptr) {
        m_form = DelegateForm::kMember;
        m_target = object;
        m_function = thunk;
        m_adjustment = adjustment;
    }
}

void FrameDelegate::Invoke(DeltaTimer& timer) const
{
    switch (m_form) {
    case DelegateForm::kPlain:
        reinterpret_cast<PlainFunction>(m_target)(timer);
        break;
    case DelegateForm::kObjectFunction:
        m_function(m_target, timer);
        break;
    case DelegateForm::kMember:
        m_function(static_cast<char*>(m_target) + m_adjustment, timer);
        break;
    case DelegateForm::kNone:
        break;
    }
}

#include "gameplay/MagicObject.h"

bool MagicObject::AddElement(MagicElement* element)
{
    for (MagicElement*& slot : m_elements) {
        if (slot == nullptr) {
            slot = element;
            element->AddRef();
            return true;
        }
    }
    return false;
}

bool MagicObject::AreElementsDone() const
{
    for (const MagicElement* element : m_elements) {
        if (element != nullptr && !element->IsDone()) {
            return false;
        }
    }
    return true;
}

void MagicObject::StepElements(const DeltaTimer& timer)
{
    for (MagicElement* element : m_elements) {
        if (element != nullptr) {
            element->Step(timer);
        }
    }
}

void MagicObject::Update(const DeltaTimer&, bool early)
{
    ++(early ? m_earlyUpdates : m_lateUpdates);
}

void MagicObject::ForEachElementNotify(uint32_t kind, int64_t message)
{
    for (MagicElement* element : m_elements) {
        if (element != nullptr) {
            element->Notify(kind, message);
        }
    }
}

void MagicObject::SendMessage(uint32_t kind, int64_t value)
{
    m_lastMessageKind = kind;
    ForEachElementNotify(kNotifyMessage, value);
}

void MagicObject::Finish(int64_t data)
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    ForEachElementNotify(kNotifyFinish, data);
}

void MagicObject::ReleaseElements()
{
    for (MagicElement*& element : m_elements) {
        if (element != nullptr) {
            element->Release();
            element = nullptr;
        }
    }
}

#include "game/services/TargetPointManager.h"

#include <new>

#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/Result.h"

TargetPointManager* g_targetPointManager = nullptr;
TargetPointSources* g_targetPointSources = nullptr;

TargetPointManager::TargetPointManager()
{
    for (uint32_t i = kCapacity; i-- > 0;) {
        m_slots[i].nextFree = m_free;
        m_free = &m_slots[i];
    }
}

TargetPointManager::~TargetPointManager()
{
    Shutdown();
    const FrameDelegate* bound = FindFrameStep(FrameStep::kTargetPointManagerUpdate);
    if (bound != nullptr && bound->Target() == this) {
        UnregisterFrameStep(FrameStep::kTargetPointManagerUpdate);
    }
    g_targetPointManager = nullptr;
}

bool TargetPointManager::Initialize()
{
    FrameDelegate delegate;
    delegate.BindMember<TargetPointManager, &TargetPointManager::Update>(this);
    return RegisterFrameStep(FrameStep::kTargetPointManagerUpdate, delegate);
}

TargetPoint* TargetPointManager::Create()
{
    host::CriticalSectionScope scope(m_lock);
    Slot* slot = m_free;
    if (slot == nullptr) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    m_free = slot->nextFree;
    ++m_used;
    TargetPoint* point = ::new (static_cast<void*>(slot->storage)) TargetPoint(this);
    point->m_previous = m_last;
    point->m_next = nullptr;
    (m_last != nullptr ? m_last->m_next : m_first) = point;
    m_last = point;
    point->m_linked = true;
    ++m_active;
    return point;
}

void TargetPointManager::Unlink(TargetPoint* point)
{
    host::CriticalSectionScope scope(m_lock);
    if (!point->m_linked) {
        return;
    }
    (point->m_previous != nullptr ? point->m_previous->m_next : m_first) = point->m_next;
    (point->m_next != nullptr ? point->m_next->m_previous : m_last) = point->m_previous;
    point->m_next = point->m_previous = nullptr;
    point->m_linked = false;
    --m_active;
}

void TargetPointManager::FreeBlock(TargetPoint* point)
{
    point->~TargetPoint();
    host::CriticalSectionScope scope(m_lock);
    Slot* slot = reinterpret_cast<Slot*>(point);
    slot->nextFree = m_free;
    m_free = slot;
    --m_used;
}

void TargetPointManager::Update(DeltaTimer&)
{
    host::CriticalSectionScope scope(m_lock);
    for (TargetPoint* point = m_first; point != nullptr; point = point->m_next) {
        point->Refresh();
    }
}

void TargetPointManager::Shutdown()
{
    host::CriticalSectionScope scope(m_lock);
    while (m_first != nullptr) {
        TargetPoint* point = m_first;
        m_first = point->m_next;
        point->m_next = point->m_previous = nullptr;
        point->m_linked = false;
    }
    m_last = nullptr;
    m_active = 0;
}

uint32_t TargetPointManager::GetActiveCount() const
{
    host::CriticalSectionScope scope(m_lock);
    return m_active;
}

uint32_t TargetPointManager::GetFreeCount() const
{
    host::CriticalSectionScope scope(m_lock);
    return kCapacity - m_used;
}

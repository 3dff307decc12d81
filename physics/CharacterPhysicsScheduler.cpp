#include "physics/CharacterPhysicsScheduler.h"

#include <new>

#include "physics/PhysicsCharacter.h"

CharacterPhysicsScheduler* g_characterPhysicsScheduler = nullptr;

bool CharacterPhysicsScheduler::Create()
{
    if (g_characterPhysicsScheduler != nullptr) {
        return false;
    }
    g_characterPhysicsScheduler = new (std::nothrow) CharacterPhysicsScheduler();
    return g_characterPhysicsScheduler != nullptr;
}

void CharacterPhysicsScheduler::Destroy()
{
    delete g_characterPhysicsScheduler;
    g_characterPhysicsScheduler = nullptr;
}

bool CharacterPhysicsScheduler::ScheduleCharacter(PhysicsCharacter* character)
{
    if (character == nullptr) {
        return false;
    }
    character->OnScheduled();
    m_scheduled.fetch_add(1, std::memory_order_relaxed);
    m_frameScheduled.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void CharacterPhysicsScheduler::PassTimeStep(float seconds)
{
    m_lastTimeStep = seconds;
    Record(kPassTimeStep);
}

void CharacterPhysicsScheduler::StartOn(JobWorkerPool* pool)
{
    m_lastPool = pool;
    Record(kStartOn);
}

void CharacterPhysicsScheduler::EndFrame()
{
    m_frameScheduled.store(0, std::memory_order_relaxed);
    Record(kEndFrame);
}

void CharacterPhysicsScheduler::Record(uint8_t operation)
{
    host::CriticalSectionScope scope(m_lock);
    if (m_record.size() >= kMaxRecorded) {
        m_record.clear();
    }
    m_record.push_back(operation);
}

std::vector<uint8_t> CharacterPhysicsScheduler::GetRecord() const
{
    host::CriticalSectionScope scope(m_lock);
    return m_record;
}

void CharacterPhysicsScheduler::ClearRecord()
{
    host::CriticalSectionScope scope(m_lock);
    m_record.clear();
}

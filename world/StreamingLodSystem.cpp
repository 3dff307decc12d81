#include "world/StreamingLodSystem.h"

#include <algorithm>
#include <new>

#include "platform/core/Result.h"

StreamingLodSystem* g_streamingLodSystem = nullptr;

namespace {

constexpr Result kResultRecordMemory = ResultCode(0x96020000);

}  // namespace

StreamingLodSystem::~StreamingLodSystem()
{
    Shutdown();
    g_streamingLodSystem = nullptr;
}

DetailLevelRecord* StreamingLodSystem::CreateRecord(Entity* entity, void* fadeComponent, void* modelComponent,
                                                    bool entityFlag200)
{
    host::CriticalSectionScope scope(m_lock);
    auto* record = new (std::nothrow) DetailLevelRecord();
    if (record == nullptr) {
        ReportResult("", nullptr, kResultRecordMemory, kLevelError);
        return nullptr;
    }
    record->entity = entity;
    record->fadeComponent = fadeComponent;
    record->modelComponent = modelComponent;
    record->flags = entityFlag200 ? DetailLevelRecord::kEntityFlag200 : 0;
    record->AddRef();  // the list's reference
    m_records.push_back(record);
    return record;
}

void StreamingLodSystem::RemoveRecord(DetailLevelRecord* record)
{
    host::CriticalSectionScope scope(m_lock);
    auto it = std::find(m_records.begin(), m_records.end(), record);
    if (it != m_records.end()) {
        m_records.erase(it);
        record->Release();
    }
}

uint32_t StreamingLodSystem::GetRecordCount() const
{
    host::CriticalSectionScope scope(m_lock);
    return static_cast<uint32_t>(m_records.size());
}

DetailLevelRecord* StreamingLodSystem::GetRecordAt(uint32_t i) const
{
    host::CriticalSectionScope scope(m_lock);
    return i < m_records.size() ? m_records[i] : nullptr;
}

void StreamingLodSystem::Shutdown()
{
    host::CriticalSectionScope scope(m_lock);
    for (DetailLevelRecord* record : m_records) {
        record->Release();
    }
    m_records.clear();
}

uint32_t StreamingLodSystem::EvaluateRecords(const DetailLevelFrameSettings& settings)
{
    host::CriticalSectionScope guard(m_lock);
    uint32_t evaluated = 0;
    for (DetailLevelRecord* record : m_records) {
        DetailLevelEntityState state;
        if (m_probe != nullptr && !m_probe(*record, &state)) {
            continue;
        }
        EvaluateDetailLevelRecord(*record, settings, state);
        ++evaluated;
    }
    return evaluated;
}

#include "host/gpu/DrawTrace.h"

#include <cstdlib>
#include <utility>

namespace host::gpu {

const TracedView* TraceEntry::View(const char* name) const
{
    if (name == nullptr || name[0] == 0)
        return nullptr;
    const char registerClass = name[0];
    const uint32_t index = name[1] != 0 ? static_cast<uint32_t>(std::strtoul(name + 1, nullptr, 10)) : 0;
    for (const TracedView& view : views)
        if (view.registerClass == registerClass && view.registerIndex == index)
            return &view;
    return nullptr;
}

std::vector<Resource*> TraceEntry::Targets() const
{
    std::vector<Resource*> targets;
    for (const TracedView& view : views)
        if (view.kind == ViewKind::kRenderTarget)
            targets.push_back(view.resource);
    return targets;
}

void DrawTrace::SetRecording(bool on)
{
    std::lock_guard lock(m_mutex);
    m_recording = on;
}

bool DrawTrace::Recording() const
{
    std::lock_guard lock(m_mutex);
    return m_recording;
}

void DrawTrace::Add(TraceEntry entry)
{
    std::lock_guard lock(m_mutex);
    if (m_recording)
        m_entries.push_back(std::move(entry));
}

std::vector<TraceEntry> DrawTrace::Take()
{
    std::lock_guard lock(m_mutex);
    std::vector<TraceEntry> entries;
    entries.swap(m_entries);
    return entries;
}

std::vector<TraceEntry> DrawTrace::Entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void DrawTrace::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_draws = m_dispatches = m_predicated = m_refused = 0;
}

}  // namespace host::gpu

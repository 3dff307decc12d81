#include "host/gpu/FaultInjection.h"

namespace host::gpu {

void FaultInjection::FailCreate(CreateCall call, HResult result, uint32_t skip, uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.push_back({call, result, skip, count});
}

void FaultInjection::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.clear();
}

HResult FaultInjection::Check(CreateCall call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (it->call != call && it->call != CreateCall::kAny)
            continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        const HResult result = it->result;
        if (--it->count == 0)
            m_rules.erase(it);
        return result;
    }
    return kOk;
}

void FaultInjection::TakeRules(FaultInjection& other)
{
    if (&other == this)
        return;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_rules.insert(m_rules.end(), other.m_rules.begin(), other.m_rules.end());
    other.m_rules.clear();
}

FaultInjection& FaultsOfNextDevice()
{
    static FaultInjection faults;
    return faults;
}

}  // namespace host::gpu

#include "host/upscale/SdkCallLog.h"

#include <mutex>

namespace host::upscale {

namespace log_store {

std::mutex g_lock;
std::vector<SdkCall> g_calls;

}  // namespace log_store

void SdkCallLog::Record(const char* name, int64_t a, int64_t b, int64_t c, int64_t d)
{
    std::lock_guard<std::mutex> lock(log_store::g_lock);
    log_store::g_calls.push_back(SdkCall{name, {a, b, c, d}});
}

std::vector<SdkCall> SdkCallLog::Calls() const
{
    std::lock_guard<std::mutex> lock(log_store::g_lock);
    return log_store::g_calls;
}

std::vector<SdkCall> SdkCallLog::CallsOf(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(log_store::g_lock);
    std::vector<SdkCall> found;
    for (const SdkCall& call : log_store::g_calls)
        if (call.name == name)
            found.push_back(call);
    return found;
}

uint32_t SdkCallLog::Count(const std::string& name) const
{
    return static_cast<uint32_t>(CallsOf(name).size());
}

std::vector<std::string> SdkCallLog::Names() const
{
    std::lock_guard<std::mutex> lock(log_store::g_lock);
    std::vector<std::string> names;
    for (const SdkCall& call : log_store::g_calls)
        names.push_back(call.name);
    return names;
}

void SdkCallLog::Clear()
{
    std::lock_guard<std::mutex> lock(log_store::g_lock);
    log_store::g_calls.clear();
}

SdkCallLog& CallLog()
{
    static SdkCallLog log;
    return log;
}

}  // namespace host::upscale

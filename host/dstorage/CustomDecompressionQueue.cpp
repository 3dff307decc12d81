#include "host/dstorage/CustomDecompressionQueue.h"

#include <algorithm>

namespace host::dstorage {

CustomDecompressionQueue::~CustomDecompressionQueue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    FailAllLocked();
}

bool CustomDecompressionQueue::Selected(uint32_t selection, uint8_t format)
{
    const bool custom = format >= kCompressionFirstCustom;
    return custom ? (selection & kCustomSelectCustomFormats) != 0 : (selection & kCustomSelectBuiltInFormats) != 0;
}

HResult CustomDecompressionQueue::GetRequests(uint32_t selection, uint32_t maxRequests, CustomRequest* out,
                                              uint32_t* count)
{
    if (out == nullptr || count == nullptr) return kInvalidArg;
    std::lock_guard<std::mutex> lock(m_mutex);
    uint32_t n = 0;
    for (Pending* p : m_pending) {
        if (n == maxRequests) break;
        if (p->handedOut || !Selected(selection, p->request.compressionFormat)) continue;
        p->handedOut = true;
        out[n++] = p->request;
    }
    *count = n;
    return kOk;
}

HResult CustomDecompressionQueue::SetRequestResults(uint32_t count, const CustomResult* results)
{
    if (count != 0 && results == nullptr) return kInvalidArg;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (uint32_t i = 0; i < count; ++i) {
            auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                   [&](const Pending* p) { return p->request.id == results[i].id; });
            if (it == m_pending.end()) continue;
            (*it)->answered = true;
            (*it)->result = results[i].result;
            m_pending.erase(it);
        }
    }
    m_answered.notify_all();
    return kOk;
}

void CustomDecompressionQueue::AddClient()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_clients;
}

uint32_t CustomDecompressionQueue::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_clients > 0) --m_clients;
    if (m_clients == 0) FailAllLocked();
    return m_clients;
}

bool CustomDecompressionQueue::IsServed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clients != 0;
}

void CustomDecompressionQueue::FailAllLocked()
{
    for (Pending* p : m_pending) {
        p->answered = true;
        p->result = kFail;
    }
    m_pending.clear();
    m_answered.notify_all();
}

HResult CustomDecompressionQueue::Decompress(const CustomRequest& request)
{
    Pending pending;
    pending.request = request;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_clients == 0) return kFail;
        pending.request.id = m_nextId++;
        m_pending.push_back(&pending);
    }
    m_event.Set();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_answered.wait(lock, [&] { return pending.answered; });
    return pending.result;
}

}  // namespace host::dstorage

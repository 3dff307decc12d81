#include "host/hid/FakeHidBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>

namespace host {

struct FakeHidBackend::State {
    FakeHidDeviceDesc desc;
    bool present = true;
    size_t opens = 0;
    std::deque<std::vector<uint8_t>> reads;
    std::vector<std::vector<uint8_t>> writes;
    std::vector<std::vector<uint8_t>> featuresSet;
};

class FakeHidDevice final : public HidDevice {
public:
    FakeHidDevice(FakeHidBackend* backend, std::shared_ptr<FakeHidBackend::State> state)
        : m_backend(backend), m_state(std::move(state))
    {
    }

    bool GetCaps(HidCaps* caps) override
    {
        std::lock_guard<std::mutex> lock(m_backend->m_mutex);
        *caps = m_state->desc.caps;
        return m_state->present;
    }
    bool GetFeatureValueCaps(std::vector<HidValueCap>* caps) override
    {
        std::lock_guard<std::mutex> lock(m_backend->m_mutex);
        *caps = m_state->desc.featureValues;
        return m_state->present;
    }
    HidIo Read(uint8_t* buffer, size_t size, uint32_t timeoutMs, size_t* bytesRead) override
    {
        *bytesRead = 0;
        std::unique_lock<std::mutex> lock(m_backend->m_mutex);
        const bool woke = m_backend->m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return !m_state->present || !m_state->reads.empty();
        });
        if (!m_state->present)
            return HidIo::kFailed;
        if (!woke)
            return HidIo::kTimedOut;
        std::vector<uint8_t> bytes = std::move(m_state->reads.front());
        m_state->reads.pop_front();
        *bytesRead = std::min(size, bytes.size());
        std::memcpy(buffer, bytes.data(), *bytesRead);
        m_backend->m_changed.notify_all();
        return HidIo::kDone;
    }
    HidIo Write(const uint8_t* report, size_t size, uint32_t) override
    {
        std::unique_lock<std::mutex> lock(m_backend->m_mutex);
        if (m_state->desc.writeDelayMs != 0) {
            ++m_backend->m_callsInProgress;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_state->desc.writeDelayMs);
            m_backend->m_changed.wait_until(lock, until, [&] { return std::chrono::steady_clock::now() >= until; });
            --m_backend->m_callsInProgress;
        }
        if (!m_state->present)
            return HidIo::kFailed;
        if (m_state->desc.writeResult == HidIo::kDone)
            m_state->writes.emplace_back(report, report + size);
        m_backend->m_changed.notify_all();
        return m_state->desc.writeResult;
    }
    bool GetFeature(uint8_t* buffer, size_t size) override
    {
        std::lock_guard<std::mutex> lock(m_backend->m_mutex);
        const auto found = m_state->desc.features.find(buffer[0]);
        if (!m_state->present || found == m_state->desc.features.end())
            return false;
        std::memset(buffer, 0, size);
        std::memcpy(buffer, found->second.data(), std::min(size, found->second.size()));
        return true;
    }
    bool SetFeature(const uint8_t* report, size_t size) override
    {
        std::lock_guard<std::mutex> lock(m_backend->m_mutex);
        if (!m_state->present)
            return false;
        m_state->featuresSet.emplace_back(report, report + size);
        return true;
    }

private:
    FakeHidBackend* m_backend;
    std::shared_ptr<FakeHidBackend::State> m_state;
};

FakeHidBackend::FakeHidBackend() = default;
FakeHidBackend::~FakeHidBackend() = default;

void FakeHidBackend::Add(const FakeHidDeviceDesc& desc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto state = std::make_shared<State>();
    state->desc = desc;
    m_devices[desc.info.path] = std::move(state);
    m_changed.notify_all();
}

void FakeHidBackend::Remove(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    if (found == m_devices.end())
        return;
    found->second->present = false;
    m_devices.erase(found);
    m_changed.notify_all();
}

void FakeHidBackend::QueueRead(const std::string& path, std::vector<uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    if (found != m_devices.end())
        found->second->reads.push_back(std::move(bytes));
    m_changed.notify_all();
}

void FakeHidBackend::SetFeature(const std::string& path, std::vector<uint8_t> report)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    if (found != m_devices.end() && !report.empty())
        found->second->desc.features[report[0]] = std::move(report);
}

void FakeHidBackend::SetWriteResult(const std::string& path, HidIo result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    if (found != m_devices.end())
        found->second->desc.writeResult = result;
}

void FakeHidBackend::SetWriteDelay(const std::string& path, uint32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    if (found != m_devices.end())
        found->second->desc.writeDelayMs = milliseconds;
}

size_t FakeHidBackend::CallsInProgress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callsInProgress;
}

std::vector<std::vector<uint8_t>> FakeHidBackend::Writes(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    return found == m_devices.end() ? std::vector<std::vector<uint8_t>>{} : found->second->writes;
}

std::vector<std::vector<uint8_t>> FakeHidBackend::FeaturesSet(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    return found == m_devices.end() ? std::vector<std::vector<uint8_t>>{} : found->second->featuresSet;
}

size_t FakeHidBackend::OpenCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    return found == m_devices.end() ? 0 : found->second->opens;
}

size_t FakeHidBackend::PendingReads(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    return found == m_devices.end() ? 0 : found->second->reads.size();
}

std::vector<HidDeviceInfo> FakeHidBackend::Enumerate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<HidDeviceInfo> devices;
    for (const auto& [path, state] : m_devices)
        devices.push_back(state->desc.info);
    return devices;
}

std::unique_ptr<HidDevice> FakeHidBackend::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_devices.find(path);
    if (found == m_devices.end())
        return nullptr;
    ++found->second->opens;
    return std::make_unique<FakeHidDevice>(this, found->second);
}

}  // namespace host

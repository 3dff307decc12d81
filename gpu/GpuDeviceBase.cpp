#include "gpu/GpuDeviceBase.h"

#include "gpu/GameWindow.h"

#include <algorithm>

TORVALE_DEFINE_RUNTIME_TYPE(GpuDeviceBase, TypedObject);

GpuDeviceBase::GpuDeviceBase() = default;
GpuDeviceBase::~GpuDeviceBase() = default;

void GpuDeviceBase::AddPendingEvent(GameWindow* window)
{
    if (window == nullptr)
        return;
    host::CriticalSectionScope scope(m_criticalSection);
    if (std::find(m_pendingWindows.begin(), m_pendingWindows.end(), window) == m_pendingWindows.end())
        m_pendingWindows.push_back(window);
}

uint32_t GpuDeviceBase::PendingWindowCount()
{
    host::CriticalSectionScope scope(m_criticalSection);
    return static_cast<uint32_t>(m_pendingWindows.size());
}

void GpuDeviceBase::SetRequestedFrameRate(uint32_t numerator, uint32_t denominator)
{
    m_requestedFrameRate[0] = numerator;
    m_requestedFrameRate[1] = denominator;
}

void GpuDeviceBase::AdoptRequestedFrameRate()
{
    if (m_requestedFrameRate[0] == 0 && m_requestedFrameRate[1] == 0) {
        const RefreshRate rate = GetDefaultFrameRate();
        m_requestedFrameRate[0] = rate.numerator;
        m_requestedFrameRate[1] = rate.denominator;
    }
    m_frameRate[0] = m_requestedFrameRate[0];
    m_frameRate[1] = m_requestedFrameRate[1];
}

void GpuDeviceBase::ResetFrameSlots()
{
    s_currentFrameSlot = 5;
    s_nextFrameSlot = 0;
}

void GpuDeviceBase::AdvanceFrameSlots()
{
    s_currentFrameSlot = s_nextFrameSlot;
    s_nextFrameSlot = (s_nextFrameSlot + 1) % 6;
}

void GpuDeviceBase::UpdatePendingWindows()
{
    host::CriticalSectionScope scope(m_criticalSection);
    // A window reported while it updates (its own resize does that) waits for the next frame end;
    // appending to the list being walked would move it under the walk.
    std::vector<GameWindow*> windows;
    windows.swap(m_pendingWindows);
    for (GameWindow* window : windows)
        window->Update();
}

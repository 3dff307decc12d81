// The pad driver's threads: start and stop, the HID device records, the hot-plug scans, the
// reader of each pad and the reader of the wireless adapter with the pad paired to it.
#include <algorithm>
#include <cstring>

#include "host/hid/HidDevices.h"
#include "host/thread/HostThread.h"
#include "platform/pad/PadCrc32.h"
#include "platform/pad/PadDriver.h"
#include "platform/pad/PadHidCaps.h"
#include "platform/pad/PadWorker.h"

namespace {

bool IsDualShock4(uint16_t vendor, uint16_t product, int32_t version)
{
    return vendor == kPadVendorSony && IsDualShock4Product(product) && version > 22;
}

bool AddressIsZero(const uint8_t (&address)[6])
{
    return std::all_of(address, address + 6, [](uint8_t b) { return b == 0; });
}

// The pad's address from its address feature report, bytes 6..1.
bool ReadPadAddress(host::HidDevice& device, uint8_t (&address)[6], uint8_t reportId, size_t length)
{
    host::HidCaps caps;
    if (!device.GetCaps(&caps))
        return false;
    if (caps.inputReportLength > 64 && length == 16) {
        std::memset(address, 0, 6);
        address[0] = 0xFF;
        return true;
    }
    std::vector<uint8_t> report(length, 0);
    report[0] = reportId;
    if (!device.GetFeature(report.data(), report.size()))
        return false;
    for (int i = 0; i < 6; ++i)
        address[i] = report[6 - i];
    return true;
}

}  // namespace


bool PadDriver::StartThreads()
{
    m_slotLock = std::make_unique<std::mutex>();
    m_deviceLock = std::make_unique<std::mutex>();
    ResetSlots();
    m_readersMayRun = true;
    m_startFlag = true;
    std::lock_guard<std::mutex> lock(m_threadLock);
    m_hotPlug = std::make_unique<PadWorker>([this](PadWorker& self) { HotPlugMain(self); });
    if (!m_hotPlug->Start(host::kThreadPriorityNormal, ~0ull, 0))
        return false;
    m_writer = std::make_unique<PadWorker>([this](PadWorker& self) { WriterMain(self); });
    return m_writer->Start(host::kThreadPriorityTimeCritical, ~0ull, 0);
}

void PadDriver::StopThreads()
{
    if (m_slotLock) {
        std::lock_guard<std::mutex> lock(*m_slotLock);
        m_stopping = true;
        for (PadSlot& slot : m_slots)
            SendRelease(slot);
    }
    // Every thread stops at its own pace: asked, woken, joined. None is ended from outside, so
    // none can be left holding the slot or device lock.
    std::unique_ptr<PadWorker> hotPlug;
    {
        std::lock_guard<std::mutex> lock(m_threadLock);
        hotPlug = std::move(m_hotPlug);
    }
    if (hotPlug)
        hotPlug->Stop();
    m_readersMayRun = false;
    std::vector<std::unique_ptr<PadWorker>> readers;
    {
        std::lock_guard<std::mutex> lock(m_threadLock);
        readers.swap(m_readers);
    }
    for (auto& reader : readers)
        reader->RequestStop();
    for (auto& reader : readers)
        reader->Stop();
    readers.clear();
    std::unique_ptr<PadWorker> writer;
    {
        std::lock_guard<std::mutex> lock(m_threadLock);
        writer = std::move(m_writer);
    }
    if (writer) {
        writer->RequestStop();
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            m_queueSignal.notify_all();
        }
        writer->Stop();
        writer.reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.clear();
    }
    for (PadDevice& record : m_devices)
        record = PadDevice();
    m_slotLock.reset();
    m_deviceLock.reset();
    {
        std::lock_guard<std::mutex> lock(m_mapLock);
        m_ignored.clear();
        m_waiting.clear();
        m_retry.clear();
        for (CableEntry& cable : m_cables)
            cable = CableEntry();
        for (AdapterStart& start : m_adapterStarts)
            start = AdapterStart();
    }
    m_startFlag = true;
    m_stopping = false;
    ResetSlots();
}

PadDevice* PadDriver::FindDevice(int32_t deviceId)
{
    if (deviceId < 1 || deviceId > kPadDeviceCount || m_devices[deviceId - 1].path.empty())
        return nullptr;
    return &m_devices[deviceId - 1];
}

PadDevice* PadDriver::CreateDevice(const PadDevice& from, const std::string& path, int32_t kind)
{
    int32_t pads = 0;
    int32_t adapters = 0;
    for (const PadDevice& record : m_devices) {
        if (record.path.empty())
            continue;
        (record.kind == kPadDeviceKindAdapter ? adapters : pads) += 1;
    }
    if ((kind == kPadDeviceKindPad && pads >= 4) || (kind == kPadDeviceKindAdapter && adapters >= 4))
        return nullptr;
    for (int32_t i = 0; i < kPadDeviceCount; ++i) {
        PadDevice& record = m_devices[i];
        if (!record.path.empty())
            continue;
        record = from;
        record.path = path;
        record.id = i + 1;
        record.kind = kind;
        return &record;
    }
    return nullptr;
}

void PadDriver::ReleaseDevice(int32_t deviceId)
{
    if (!m_deviceLock)
        return;
    std::lock_guard<std::mutex> lock(*m_deviceLock);
    if (PadDevice* record = FindDevice(deviceId))
        *record = PadDevice();  // a pad behind the adapter only drops its share of the handle
}

bool PadDriver::StartReader(int32_t deviceId, bool adapter)
{
    if (!m_readersMayRun)
        return false;
    std::lock_guard<std::mutex> lock(m_threadLock);
    const auto running = std::count_if(m_readers.begin(), m_readers.end(), [](const auto& r) { return !r->IsFinished(); });
    bool started = false;
    if (running < kPadDeviceCount) {
        auto reader = std::make_unique<PadWorker>([this, deviceId, adapter](PadWorker& self) {
            if (adapter)
                AdapterReaderMain(self, deviceId);
            else
                ReaderMain(self, deviceId);
        });
        started = reader->Start(host::kThreadPriorityTimeCritical, ~0ull, 0);
        if (started)
            m_readers.push_back(std::move(reader));
    }
    return started;
}

void PadDriver::SleepInterruptible(PadWorker& self, uint32_t milliseconds)
{
    self.Sleep(milliseconds);
}

void PadDriver::HotPlugMain(PadWorker& self)
{
    bool first = true;
    while (!self.IsStopRequested()) {
        if (!first && m_startFlag) {
            // Later scans wait for the adapters of the first scan to see their pads, but not
            // for ever: an adapter without a pad would otherwise hold every scan back.
            for (;;) {
                bool waiting = false;
                {
                    std::lock_guard<std::mutex> lock(m_mapLock);
                    const uint64_t now = PadMicroseconds();
                    for (AdapterStart& start : m_adapterStarts) {
                        if (start.inUse && now - start.since >= uint64_t{m_timings.adapterStartTimeoutMs} * 1000)
                            start = AdapterStart();
                        waiting = waiting || start.inUse;
                    }
                }
                if (!waiting || self.IsStopRequested())
                    break;
                self.Sleep(std::min<uint32_t>(500, m_timings.scanIntervalMs));
            }
            m_startFlag = false;
        }
        if (self.IsStopRequested())
            break;
        Scan(first);
        {
            std::lock_guard<std::mutex> lock(m_threadLock);
            std::erase_if(m_readers, [](const auto& reader) { return reader->IsFinished(); });
        }
        if (!first)
            self.Sleep(m_timings.scanIntervalMs);
        first = false;
    }
}

void PadDriver::Scan(bool first)
{
    if (!first) {
        std::lock_guard<std::mutex> lock(m_mapLock);
        for (CableEntry& cable : m_cables) {
            if (!cable.path.empty() && !cable.seen) {
                std::lock_guard<std::mutex> devices(*m_deviceLock);
                for (PadDevice& record : m_devices)
                    if (!record.path.empty() && std::memcmp(record.address, cable.address, 6) == 0)
                        record.otherPath = 0;
                cable = CableEntry();
            }
            cable.seen = false;
        }
        std::erase_if(m_retry, [](const auto& entry) { return entry.second == 4; });
        for (auto& entry : m_retry)
            entry.second = 4;
    }
    for (const host::HidDeviceInfo& info : m_backend->Enumerate()) {
        const std::string& path = info.path;
        {
            std::lock_guard<std::mutex> lock(m_mapLock);
            bool inCable = false;
            for (CableEntry& cable : m_cables) {
                if (cable.path != path)
                    continue;
                inCable = true;
                std::lock_guard<std::mutex> devices(*m_deviceLock);
                const bool served = std::any_of(std::begin(m_devices), std::end(m_devices), [&](const PadDevice& r) {
                    return r.path == path && r.behindAdapter == 0;
                });
                if (!served)
                    cable.seen = true;
            }
            if (inCable || m_ignored.count(path) != 0 || m_waiting.count(path) != 0)
                continue;
            if (auto retry = m_retry.find(path); retry != m_retry.end()) {
                retry->second = 3;
                continue;
            }
        }
        {
            std::lock_guard<std::mutex> devices(*m_deviceLock);
            if (std::any_of(std::begin(m_devices), std::end(m_devices), [&](const PadDevice& r) { return r.path == path; }))
                continue;
        }
        std::shared_ptr<host::HidDevice> device = m_backend->Open(path);
        if (!device)
            continue;
        PadDevice from;
        from.device = device;
        from.vendor = info.vendor;
        from.product = info.product;
        from.version = DecodeBcdVersion(info.version);
        const bool sony = info.vendor == kPadVendorSony;
        const bool dualShock4 = IsDualShock4(info.vendor, info.product, from.version);
        const bool adapter = sony && info.product == kProductWirelessAdapter;
        const bool dualSense = sony && IsDualSenseFamily(info.product);
        if (!dualShock4 && !adapter && !dualSense) {
            std::lock_guard<std::mutex> lock(m_mapLock);
            m_ignored[path] = 0;
            continue;
        }
        if (first && !adapter)
            continue;
        if (dualSense && !m_bluetooth) {
            std::vector<host::HidValueCap> caps;
            if (!device->GetFeatureValueCaps(&caps) || !HasFeatureValueCap(caps, 0xFF00, 0x2D, 0x85, 2)) {
                std::lock_guard<std::mutex> lock(m_mapLock);
                m_ignored[path] = 1;
                continue;
            }
        }
        if (!adapter && !ReadPadAddress(*device, from.address, dualSense ? 0x09 : 0x12, dualSense ? 20 : 16))
            continue;
        int32_t id = 0;
        {
            std::lock_guard<std::mutex> maps(m_mapLock);
            std::lock_guard<std::mutex> devices(*m_deviceLock);
            if (!adapter && !AddressIsZero(from.address)) {
                PadDevice* same = nullptr;
                for (PadDevice& record : m_devices)
                    if (!record.path.empty() && record.kind == kPadDeviceKindPad && std::memcmp(record.address, from.address, 6) == 0)
                        same = &record;
                if (same != nullptr) {
                    // The same pad on a second path: kept for when it leaves the first one.
                    for (CableEntry& cable : m_cables) {
                        if (cable.path.empty()) {
                            cable.path = path;
                            std::memcpy(cable.address, from.address, 6);
                            cable.seen = true;
                            break;
                        }
                    }
                    same->otherPath = 1;
                    continue;
                }
            }
            PadDevice* record = CreateDevice(from, path, adapter ? kPadDeviceKindAdapter : kPadDeviceKindPad);
            if (record == nullptr) {
                m_waiting[path] = adapter ? 2 : 1;
                continue;
            }
            id = record->id;
            if (adapter && first) {
                for (AdapterStart& start : m_adapterStarts) {
                    if (!start.inUse) {
                        start = {true, id, PadMicroseconds()};
                        break;
                    }
                }
            }
        }
        if (!StartReader(id, adapter)) {
            LeaveAdapterStart(id);
            ReleaseDevice(id);
        }
    }
}

bool PadDriver::ReadFirmwareInfo(PadDevice& record)
{
    host::HidCaps caps;
    if (!record.device || !record.device->GetCaps(&caps))
        return false;
    const bool bluetooth = caps.inputReportLength > 64;
    std::vector<uint8_t> report;
    if (IsDualSenseFamily(record.product))
        report.assign(64, 0), report[0] = 0x20;
    else if (IsDualShock4Product(record.product))
        report.assign(bluetooth ? 53 : 49, 0), report[0] = bluetooth ? 0x06 : 0xA3;
    else
        return true;
    if (!record.device->GetFeature(report.data(), report.size()))
        return false;
    if (bluetooth && !PadCrc32Matches(kPadCrcSeedFeatureIn, report.data(), report.size()))
        return false;
    uint8_t info[64] = {};
    if (IsDualSenseFamily(record.product)) {
        std::memcpy(info, report.data() + 1, 19);
        std::memcpy(info + 20, report.data() + 20, 44);
    } else {
        std::memcpy(info, report.data() + 1, 48);
    }
    std::lock_guard<std::mutex> lock(*m_deviceLock);
    std::memcpy(record.info, info, sizeof(info));
    return true;
}

void PadDriver::ReaderExit(int32_t deviceId, int32_t kind, bool released)
{
    {
        std::lock_guard<std::mutex> lock(m_mapLock);
        const int32_t waitingKind = kind == kPadDeviceKindAdapter ? 2 : 1;
        std::erase_if(m_waiting, [&](const auto& entry) { return entry.second == waitingKind; });
    }
    LeaveAdapterStart(deviceId);
    if (!released) {
        Detach(deviceId);
        ReleaseDevice(deviceId);
    }
}

void PadDriver::LeaveAdapterStart(int32_t deviceId)
{
    std::lock_guard<std::mutex> lock(m_mapLock);
    for (AdapterStart& start : m_adapterStarts)
        if (start.inUse && start.deviceId == deviceId)
            start = AdapterStart();
}

// The readers: each directly connected pad's set-up and reading loop, and the wireless
// adapter's reader, which serves the DualShock 4 paired to it through the adapter's handle.
#include <algorithm>
#include <cstring>

#include "host/hid/HidDevices.h"
#include "platform/pad/PadCrc32.h"
#include "platform/pad/PadDriver.h"
#include "platform/pad/PadHidCaps.h"
#include "platform/pad/PadWorker.h"

namespace {

bool ReadFeature(host::HidDevice& device, uint8_t id, size_t length, std::vector<uint8_t>* out)
{
    out->assign(length, 0);
    (*out)[0] = id;
    return device.GetFeature(out->data(), out->size());
}

// What a reader copies of its record once, so that it reads without the device lock.
struct ReaderView {
    std::shared_ptr<host::HidDevice> device;
    std::string path;
    uint16_t vendor = 0;
    uint16_t product = 0;
    int32_t version = 0;
};

}  // namespace

void PadDriver::ReaderMain(PadWorker& self, int32_t deviceId)
{
    ReaderView view;
    {
        std::lock_guard<std::mutex> lock(*m_deviceLock);
        const PadDevice* record = FindDevice(deviceId);
        if (record == nullptr)
            return;
        view = {record->device, record->path, record->vendor, record->product, record->version};
    }
    const bool dualSense = IsDualSenseFamily(view.product);
    host::HidCaps caps;
    std::vector<host::HidValueCap> values;
    const auto finish = [&] { ReaderExit(deviceId, kPadDeviceKindPad, false); };
    if (!view.device->GetCaps(&caps) || !view.device->GetFeatureValueCaps(&values))
        return finish();
    const bool sizesFit = dualSense ? caps.featureReportLength >= 64 : caps.featureReportLength > 52;
    if (!sizesFit || caps.inputReportLength < 64)
        return finish();
    const int32_t connection = DetectPadConnection(view.product, view.version, values);
    if (connection < 0 || (connection == kPadConnectionBluetooth && !m_bluetooth))
        return finish();
    const bool bluetooth = connection == kPadConnectionBluetooth;
    const size_t reportSize = bluetooth ? 78 : 64;
    std::vector<uint8_t> buffer(caps.inputReportLength == 64 || bluetooth ? reportSize * 32 : caps.inputReportLength);

    PadDevice copy;
    copy.device = view.device;
    copy.product = view.product;
    if (!ReadFirmwareInfo(copy))
        return finish();
    uint8_t info[64];
    std::memcpy(info, copy.info, sizeof(info));
    {
        std::lock_guard<std::mutex> lock(*m_deviceLock);
        if (PadDevice* record = FindDevice(deviceId))
            std::memcpy(record->info, info, sizeof(info));
    }
    PadSlot probe;
    probe.product = view.product;
    std::memcpy(probe.info, info, sizeof(info));
    if (!dualSense && probe.FirmwareWord() < 0x3100)
        return finish();
    if (dualSense) {
        const uint32_t build = static_cast<uint32_t>(info[kPadBuildWordDualSense]) | info[kPadBuildWordDualSense + 1] << 8 |
                               info[kPadBuildWordDualSense + 2] << 16 | static_cast<uint32_t>(info[kPadBuildWordDualSense + 3]) << 24;
        const bool newLayout = build > 65597 || view.product == kProductDualSenseEdge;
        const bool declared = newLayout ? HasFeatureValueCap(values, bluetooth ? 0xFF80 : 0xFF00, 0x33, 0x05, 40)
                                        : HasFeatureValueCap(values, 0xFF00, 0x23, 0x05, 40);
        if (!declared)
            return finish();
    }
    if (!bluetooth && SendModeFeatureReport(copy, false) != 0)
        return finish();
    std::vector<uint8_t> calibrationReport;
    const bool cableDualShock4 = !dualSense && !bluetooth;
    if (!ReadFeature(*view.device, cableDualShock4 ? 0x02 : 0x05, cableDualShock4 ? 37 : 41, &calibrationReport))
        return finish();
    if (bluetooth && !PadCrc32Matches(kPadCrcSeedFeatureIn, calibrationReport.data(), calibrationReport.size()))
        return finish();
    PadCalibration calibration;
    const bool calibrated = ParsePadCalibration(calibrationReport.data(), calibrationReport.size(), bluetooth, &calibration);
    const int32_t attached = Attach(deviceId, view.vendor, view.product, view.version, info, connection,
                                    calibrated ? &calibration : nullptr);
    if (attached == kPadInternalTimedOut) {
        {
            std::lock_guard<std::mutex> lock(m_mapLock);
            m_retry[view.path] = 3;
        }
        return finish();
    }

    const uint32_t timeout = bluetooth ? 5000 : m_timings.readTimeoutMs;
    const uint64_t spacing = bluetooth ? 2000 : view.product == kProductDualSenseEdge ? 1000 : 4000;
    uint64_t previous = 0;
    uint64_t lastRefresh = 0;
    bool refreshedOnce = false;
    bool fullSeen = false;
    while (m_readersMayRun && !self.IsStopRequested()) {
        size_t read = 0;
        const host::HidIo io = view.device->Read(buffer.data(), buffer.size(), timeout, &read);
        if (io == host::HidIo::kTimedOut && !bluetooth)
            continue;
        if (io != host::HidIo::kDone)
            break;
        if (read < 64)
            continue;
        const size_t count = read % reportSize == 0 ? read / reportSize : 0;
        const uint64_t now = PadMicroseconds();
        bool ended = false;
        for (size_t k = 1; k <= count && !ended; ++k) {
            const uint8_t* bytes = buffer.data() + (k - 1) * reportSize;
            PadReport report;
            report.time = previous != 0 ? previous + k * (now - previous) / count : now - (count - k) * spacing;
            bool parsed = false;
            if (bluetooth) {
                if (bytes[0] == 0x01) {
                    ended = fullSeen;
                    continue;
                }
                if (!PadCrc32Matches(kPadCrcSeedInput, bytes, reportSize))
                    continue;
                fullSeen = true;
                parsed = dualSense ? ParseDualSenseReport(bytes + 1, reportSize - 1, &report)
                                   : ParseDualShock4Report(bytes + 2, reportSize - 2, view.version, &report);
            } else {
                parsed = dualSense ? ParseDualSenseReport(bytes, reportSize, &report)
                                   : ParseDualShock4Report(bytes, reportSize, view.version, &report);
            }
            if (parsed)
                StoreReport(deviceId, report);
        }
        if (ended)
            break;
        if (count == 0)
            continue;
        if (previous == 0)
            lastRefresh = now;
        previous = now;
        // Lights and vibration are sent again now and then: once soon after the first read,
        // then every half second, so that a pad that lost a report catches up.
        if ((!refreshedOnce && now - lastRefresh >= 30000) || (refreshedOnce && now - lastRefresh >= 500000)) {
            refreshedOnce = true;
            lastRefresh = now;
            std::lock_guard<std::mutex> lock(*m_slotLock);
            PadSlot* slot = FindSlotByDevice(deviceId);
            if (slot != nullptr && !m_stopping && slot->user != 0)
                SlotRefreshOutput(*slot);
        }
        self.Sleep(m_timings.readSleepMs);
    }
    finish();
}

bool PadDriver::HandOver(int32_t deviceId)
{
    uint8_t address[6] = {};
    {
        std::lock_guard<std::mutex> lock(*m_deviceLock);
        const PadDevice* record = FindDevice(deviceId);
        if (record == nullptr)
            return false;
        std::memcpy(address, record->address, 6);
    }
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mapLock);
        for (CableEntry& cable : m_cables) {
            if (!cable.path.empty() && std::memcmp(cable.address, address, 6) == 0) {
                path = cable.path;
                cable = CableEntry();
                break;
            }
        }
    }
    std::shared_ptr<host::HidDevice> device = path.empty() ? nullptr : m_backend->Open(path);
    if (device) {
        {
            std::lock_guard<std::mutex> lock(*m_deviceLock);
            PadDevice* record = FindDevice(deviceId);
            record->path = path;
            record->device = device;
            record->behindAdapter = 0;
            record->otherPath = 0;
        }
        if (StartReader(deviceId, false))
            return true;
    }
    Detach(deviceId);
    ReleaseDevice(deviceId);
    return false;
}

void PadDriver::AdapterReaderMain(PadWorker& self, int32_t adapterId)
{
    ReaderView view;
    {
        std::lock_guard<std::mutex> lock(*m_deviceLock);
        const PadDevice* record = FindDevice(adapterId);
        if (record == nullptr)
            return;
        view = {record->device, record->path, record->vendor, record->product, record->version};
    }
    int32_t padId = 0;
    const auto dropPad = [&](bool handOver) {
        if (padId == 0)
            return;
        bool otherPath = false;
        {
            std::lock_guard<std::mutex> lock(*m_deviceLock);
            if (const PadDevice* record = FindDevice(padId))
                otherPath = record->otherPath != 0;
        }
        if (!(handOver && otherPath && HandOver(padId))) {
            if (!(handOver && otherPath)) {
                Detach(padId);
                ReleaseDevice(padId);
            }
        }
        padId = 0;
    };
    host::HidCaps caps;
    std::vector<host::HidValueCap> values;
    const bool usable = view.device->GetCaps(&caps) && view.device->GetFeatureValueCaps(&values) && caps.inputReportLength >= 64 &&
                        caps.featureReportLength > 48 && HasFeatureValueCap(values, 0xFF80, 0x43, 0xA3, 48) &&
                        HasFeatureValueCap(values, 0xFF00, 0x24, 0x02, 36) && HasFeatureValueCap(values, 0xFF80, 0x57, 0xE1, 48) &&
                        HasFeatureValueCap(values, 0xFF02, 0x21, 0x12, 15) && HasFeatureValueCap(values, 0xFF80, 0x57, 0xE3, 4) &&
                        HasFeatureValueCap(values, 0xFF80, 0x57, -1, 16);
    std::vector<uint8_t> feature;
    if (usable && ReadFeature(*view.device, 0xE1, 49, &feature)) {
        std::lock_guard<std::mutex> lock(*m_deviceLock);
        if (PadDevice* record = FindDevice(adapterId))
            std::memcpy(record->info, feature.data() + 1, 48);
    }
    std::vector<uint8_t> buffer(caps.inputReportLength == 64 ? 2048 : std::max<size_t>(caps.inputReportLength, 64));
    bool waitingToLeave = false;
    uint64_t previous = 0;
    const auto refuse = [&] {
        PadDevice adapter;
        adapter.device = view.device;
        SendModeFeatureReport(adapter, true);
        waitingToLeave = true;
        LeaveAdapterStart(adapterId);
    };
    while (usable && m_readersMayRun && !self.IsStopRequested()) {
        size_t read = 0;
        const host::HidIo io = view.device->Read(buffer.data(), buffer.size(), m_timings.readTimeoutMs, &read);
        if (io == host::HidIo::kTimedOut)
            continue;
        if (io != host::HidIo::kDone)
            break;
        if (read < 64)
            continue;
        const size_t count = read % 64 == 0 ? read / 64 : 1;
        const bool noPad = (buffer[(count - 1) * 64 + 31] & 0x04) != 0;
        const uint64_t now = PadMicroseconds();
        if (waitingToLeave) {
            waitingToLeave = !noPad;
        } else if (padId == 0 && !noPad) {
            std::vector<uint8_t> ids;
            std::vector<uint8_t> addresses;
            if (!ReadFeature(*view.device, 0xE3, 5, &ids) || !ReadFeature(*view.device, 0x12, 16, &addresses))
                continue;
            const uint16_t vendor = static_cast<uint16_t>(ids[1] | ids[2] << 8);
            const uint16_t product = static_cast<uint16_t>(ids[3] | ids[4] << 8);
            if (!(vendor == kPadVendorSony && IsDualShock4Product(product) && view.version > 22))
                break;
            PadDevice from;
            from.device = view.device;
            from.vendor = vendor;
            from.product = product;
            from.version = view.version;
            from.behindAdapter = 1;
            for (int i = 0; i < 6; ++i)
                from.address[i] = addresses[6 - i];
            bool sameOnCable = false;
            PadDevice* created = nullptr;
            {
                std::lock_guard<std::mutex> lock(*m_deviceLock);
                if (PadDevice* adapter = FindDevice(adapterId))
                    for (int i = 0; i < 6; ++i)
                        adapter->address[i] = addresses[15 - i];
                const bool zero = std::all_of(from.address, from.address + 6, [](uint8_t b) { return b == 0; });
                for (const PadDevice& record : m_devices)
                    sameOnCable = sameOnCable || (!zero && !record.path.empty() && record.kind == kPadDeviceKindPad &&
                                                  std::memcmp(record.address, from.address, 6) == 0);
                if (!sameOnCable)
                    created = CreateDevice(from, view.path, kPadDeviceKindPad);
                if (created != nullptr)
                    padId = created->id;
            }
            if (sameOnCable || created == nullptr) {
                refuse();
                continue;
            }
            PadDevice copy = from;
            if (!ReadFirmwareInfo(copy)) {
                ReleaseDevice(padId);
                padId = 0;
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(*m_deviceLock);
                if (PadDevice* record = FindDevice(padId))
                    std::memcpy(record->info, copy.info, sizeof(copy.info));
            }
            PadSlot probe;
            probe.product = product;
            std::memcpy(probe.info, copy.info, sizeof(copy.info));
            if (probe.FirmwareWord() < 0x3100) {
                ReleaseDevice(padId);
                padId = 0;
                refuse();
                continue;
            }
            std::vector<uint8_t> calibrationReport;
            PadCalibration calibration;
            const bool calibrated = ReadFeature(*view.device, 0x02, 37, &calibrationReport) &&
                                    ParsePadCalibration(calibrationReport.data(), calibrationReport.size(), true, &calibration);
            Attach(padId, vendor, product, view.version, copy.info, kPadConnectionUsb, calibrated ? &calibration : nullptr);
            LeaveAdapterStart(adapterId);
        } else if (padId != 0 && noPad) {
            dropPad(true);
        } else if (padId != 0) {
            for (size_t k = 0; k < count; ++k) {
                PadReport report;
                report.time = previous != 0 ? previous + (k + 1) * (now - previous) / count : now - (count - 1 - k) * 8000;
                if (ParseDualShock4Report(buffer.data() + k * 64, 64, view.version, &report))
                    StoreReport(padId, report);
            }
            LeaveAdapterStart(adapterId);
        }
        previous = now;
        self.Sleep(m_timings.readSleepMs);
    }
    dropPad(true);
    ReaderExit(adapterId, kPadDeviceKindAdapter, false);
}

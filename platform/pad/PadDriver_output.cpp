// The pad driver's output: the per-slot double buffer of output reports, the writer thread,
// the reports written directly (initial and release), and feature reports sent to the pad.
#include <cstring>

#include "host/hid/HidDevices.h"
#include "platform/pad/PadCrc32.h"
#include "platform/pad/PadDriver.h"
#include "platform/pad/PadOutputReport.h"
#include "platform/pad/PadWorker.h"

namespace {

constexpr uint8_t kUserColours[4][3] = {{0, 0, 64}, {64, 0, 0}, {0, 64, 0}, {32, 0, 32}};
constexpr uint8_t kPlayerLights[4] = {0x04, 0x0A, 0x15, 0x1B};
constexpr size_t kQueueRecords = 32;

// Byte offsets of the DualSense report.
constexpr size_t kFlagsA = 1;
constexpr size_t kFlagsB = 2;
constexpr size_t kFlagsC = 39;
constexpr size_t kRightBlock = 11;
constexpr size_t kLeftBlock = 22;

uint8_t PlayerLights(int32_t user)
{
    return user >= 1 && user <= 4 ? kPlayerLights[user - 1] : 0;
}

size_t ReportLength(uint16_t product)
{
    return product == kProductDualSenseEdge ? 64 : IsDualSenseFamily(product) ? 48 : 32;
}

void MuteBytes(const PadSlot& slot, uint8_t* r)
{
    r[9] = slot.microphoneLight != 0 ? 0x01 : 0x00;
    r[10] = slot.microphoneLight != 0 ? 0x10 : 0x00;
}

}  // namespace

void PadDriver::WriteTriggerBlocks(const PadSlot& slot, uint8_t* r, const EncodedTriggerEffect& effect, uint8_t targets)
{
    // Old DualSense firmware cannot play the advanced effects: they go out as off.
    const bool oldFirmware = slot.product == kProductDualSense && slot.FirmwareWord() < 663;
    const auto place = [&](const TriggerEffectBlock& block, size_t at) {
        TriggerEffectBlock sent = block;
        if (oldFirmware && IsAdvancedTriggerEffect(block)) {
            sent = {};
            sent[0] = kTriggerModeOff;
        }
        std::memcpy(r + at, sent.data(), sent.size());
    };
    if ((targets & kTriggerLeft) != 0)
        place(effect.left, kLeftBlock);
    if ((targets & kTriggerRight) != 0)
        place(effect.right, kRightBlock);
}

uint8_t* PadDriver::BeginOutput(PadSlot& slot, bool* queueNow)
{
    *queueNow = false;
    if (slot.inFlight == nullptr) {
        std::memset(slot.output[0], 0, sizeof(slot.output[0]));
        slot.inFlight = slot.output[0];
        *queueNow = true;
        return slot.inFlight;
    }
    if (slot.pending == nullptr) {
        slot.pending = slot.inFlight == slot.output[0] ? slot.output[1] : slot.output[0];
        std::memset(slot.pending, 0, sizeof(slot.output[0]));
    }
    return slot.pending;
}

int32_t PadDriver::FinishOutput(PadSlot& slot, uint8_t* report, bool queueNow)
{
    return queueNow ? QueueOutput(slot, report) : 0;
}

int32_t PadDriver::QueueOutput(PadSlot& slot, uint8_t* r)
{
    if (slot.IsDualSenseFamily()) {
        const bool edge = slot.product == kProductDualSenseEdge;
        if (slot.vibrationMode == 2 || slot.vibrationMode == 3) {
            r[kFlagsA] |= 0x02;
        } else if (slot.vibrationMode == 4 || slot.vibrationMode == 5) {
            if (slot.FirmwareWord() > (edge ? 335 : 911))
                r[kFlagsC] |= 0x08;
            else if (slot.connectionKind == kPadConnectionBluetooth)
                r[kFlagsA] |= 0x02;
        }
        if (!edge && (r[kFlagsB] & 0x40) == 0) {
            r[kFlagsB] |= 0x40;
            r[37] = 0;
        }
    }
    OutputRequest request;
    request.deviceId = slot.deviceId;
    request.data.assign(r, r + ReportLength(slot.product));
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_queue.size() >= kQueueRecords || !m_writer) {
            slot.inFlight = nullptr;
            return kPadInternalNoMemory;
        }
        m_queue.push_back(std::move(request));
    }
    m_queueSignal.notify_one();
    return 0;
}

void PadDriver::OnOutputComplete(int32_t deviceId)
{
    if (!m_slotLock)
        return;
    std::lock_guard<std::mutex> lock(*m_slotLock);
    PadSlot* slot = FindSlotByDevice(deviceId);
    if (slot == nullptr || slot->inFlight == nullptr)
        return;
    std::memset(slot->inFlight, 0, sizeof(slot->output[0]));
    if (slot->pending != nullptr) {
        slot->inFlight = slot->pending;
        slot->pending = nullptr;
        QueueOutput(*slot, slot->inFlight);
    } else {
        slot->inFlight = nullptr;
    }
}

void PadDriver::WriterMain(PadWorker& self)
{
    for (;;) {
        OutputRequest request;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            m_queueSignal.wait(lock, [&] { return self.IsStopRequested() || !m_queue.empty(); });
            if (self.IsStopRequested()) {
                m_queue.clear();  // a report still pending at stop is dropped
                return;
            }
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        WriteOutputReport(request.deviceId, request.data.data(), request.data.size());
        OnOutputComplete(request.deviceId);
    }
}

int32_t PadDriver::DeviceOf(int32_t deviceId, std::shared_ptr<host::HidDevice>* device, uint16_t* product, host::HidCaps* caps)
{
    {
        if (!m_deviceLock)
            return kPadInternalNoSlot;
        std::lock_guard<std::mutex> lock(*m_deviceLock);
        const PadDevice* record = FindDevice(deviceId);
        if (record == nullptr)
            return kPadInternalNoSlot;
        *device = record->device;
        *product = record->product;
    }
    // The device is used outside the lock: a record released meanwhile keeps it alive.
    return *device && (*device)->GetCaps(caps) ? 0 : kPadInternalIo;
}

int32_t PadDriver::WriteOutputReport(int32_t deviceId, const uint8_t* report, size_t length)
{
    uint16_t product = 0;
    host::HidCaps caps;
    std::shared_ptr<host::HidDevice> device;
    if (const int32_t found = DeviceOf(deviceId, &device, &product, &caps); found != 0)
        return found;
    if (caps.outputReportLength < length)
        return kPadInternalShortReport;
    const std::vector<uint8_t> bytes = BuildOutputWrite(report, length, product, caps.outputReportLength);
    if (bytes.empty())
        return kPadInternalIo;
    const bool bluetooth = bytes.size() == kPadBluetoothOutputLength && caps.outputReportLength > ReportLength(product);
    switch (device->Write(bytes.data(), bytes.size(), bluetooth ? 5000 : 100)) {
    case host::HidIo::kDone: return static_cast<int32_t>(length);
    case host::HidIo::kTimedOut: return kPadInternalTimedOut;
    default: return kPadInternalIo;
    }
}

int32_t PadDriver::SetFeatureReport(int32_t deviceId, const uint8_t* report, size_t length)
{
    uint16_t product = 0;
    host::HidCaps caps;
    std::shared_ptr<host::HidDevice> device;
    if (const int32_t found = DeviceOf(deviceId, &device, &product, &caps); found != 0)
        return found;
    if (caps.featureReportLength < length)
        return kPadInternalShortReport;
    std::vector<uint8_t> bytes(report, report + length);
    if (caps.inputReportLength > 64) {
        if (length < 5 || report[0] == 0xE0)
            return kPadInternalIo;
        PadCrc32Store(kPadCrcSeedFeatureOut, bytes.data(), bytes.size());
    }
    return device->SetFeature(bytes.data(), bytes.size()) ? 0 : kPadInternalIo;
}

int32_t PadDriver::SendModeFeatureReport(const PadDevice& record, bool adapter)
{
    host::HidCaps caps;
    if (!record.device || !record.device->GetCaps(&caps))
        return kPadInternalIo;
    const bool bluetooth = caps.inputReportLength > 64;
    uint8_t id = 0x08;
    size_t length = 48;
    if (adapter) {
        id = 0xE2;
        length = 17;
    } else if (IsDualShock4Product(record.product) && !bluetooth) {
        id = 0x14;
        length = 17;
    }
    if (caps.featureReportLength < length)
        return kPadInternalShortReport;
    std::vector<uint8_t> bytes(length, 0);
    bytes[0] = id;
    bytes[1] = 2;
    if (bluetooth && IsDualShock4Product(record.product))
        PadCrc32Store(kPadCrcSeedFeatureOut, bytes.data(), bytes.size());
    return record.device->SetFeature(bytes.data(), bytes.size()) ? 0 : kPadInternalIo;
}

int32_t PadDriver::SlotSetVibration(PadSlot& slot, uint8_t small, uint8_t large)
{
    if (!slot.inUse)
        return 0;
    bool queueNow = false;
    uint8_t* r = BeginOutput(slot, &queueNow);
    if (slot.IsDualSenseFamily()) {
        r[0] = 0x02;
        if (slot.vibrationMode == 2 || slot.vibrationMode == 4)
            r[kFlagsA] |= 0x01;
        else if (slot.vibrationMode == 3 || slot.vibrationMode == 5) {
            if (slot.product == kProductDualSense && slot.FirmwareWord() < 544)
                r[kFlagsA] |= 0x01;
            else
                r[kFlagsC] |= 0x04;
        }
        r[3] = small;
        r[4] = large;
    } else {
        r[0] = 0x05;
        r[1] |= 0x01;
        r[4] = small;
        r[5] = large;
    }
    return FinishOutput(slot, r, queueNow);
}

int32_t PadDriver::SlotSetVibrationMode(PadSlot& slot, uint8_t mode)
{
    slot.vibrationMode = mode;
    if (!slot.inUse || !slot.IsDualSenseFamily())
        return 0;
    bool queueNow = false;
    uint8_t* r = BeginOutput(slot, &queueNow);
    r[0] = 0x02;
    return FinishOutput(slot, r, queueNow);
}

int32_t PadDriver::SlotRefreshOutput(PadSlot& slot)
{
    if (!slot.inUse || (!slot.IsDualSenseFamily() && slot.user == 0))
        return 0;
    bool queueNow = false;
    uint8_t* r = BeginOutput(slot, &queueNow);
    if (slot.IsDualSenseFamily()) {
        r[0] = 0x02;
        r[kFlagsB] |= 0x17;
        r[44] = PlayerLights(slot.user);
        std::memcpy(r + 45, slot.dualSenseColour, 3);
        MuteBytes(slot, r);
        r[kFlagsA] |= 0x0C;
        WriteTriggerBlocks(slot, r, slot.trigger, kTriggerLeft | kTriggerRight);
    } else {
        r[0] = 0x05;
        r[1] |= 0x02;
        std::memcpy(r + 6, slot.dualShock4Colour, 3);
    }
    return FinishOutput(slot, r, queueNow);
}

int32_t PadDriver::SlotSetAudioOutputPath(PadSlot& slot, int32_t path)
{
    if (!slot.inUse)
        return kPadErrorNoDevice;
    if (!slot.IsDualSenseFamily()) {
        const uint8_t feature[3] = {0xE0, 0x00, static_cast<uint8_t>(path)};
        if (SetFeatureReport(slot.deviceId, feature, sizeof(feature)) != 0)
            return kPadErrorInternal;
        slot.audioControl = static_cast<uint8_t>((slot.audioControl & 0x8F) | path << 4);
        return 0;
    }
    if (path == 4)
        return kPadErrorNoDevice;
    slot.audioControl = static_cast<uint8_t>((slot.audioControl & 0xCF) | path << 4);
    bool queueNow = false;
    uint8_t* r = BeginOutput(slot, &queueNow);
    r[0] = 0x02;
    r[kFlagsA] |= 0x80;
    r[8] = slot.audioControl;
    return FinishOutput(slot, r, queueNow);
}

int32_t PadDriver::SlotSetAudioControlBits(PadSlot& slot, int32_t first, int32_t second)
{
    if (!slot.inUse || !slot.IsDualSenseFamily())
        return 0;
    slot.audioControl = static_cast<uint8_t>((slot.audioControl & 0xF3) | ((first | second << 1) & 3) << 2);
    bool queueNow = false;
    uint8_t* r = BeginOutput(slot, &queueNow);
    r[0] = 0x02;
    r[kFlagsA] |= 0x80;
    r[8] = slot.audioControl;
    return FinishOutput(slot, r, queueNow);
}

int32_t PadDriver::SlotSetAudioVolume(PadSlot& slot, const AudioVolumeRequest& request)
{
    if (!slot.inUse)
        return 0;
    const bool dualSense = slot.IsDualSenseFamily();
    bool queueNow = false;
    uint8_t* r = BeginOutput(slot, &queueNow);
    r[0] = dualSense ? 0x02 : 0x05;
    if (request.speaker != 0xFF) {
        const uint8_t value = PadVolumeByte(dualSense, PadVolumeChannel::kSpeaker, request.speaker);
        r[dualSense ? kFlagsA : 1] |= dualSense ? 0x20 : 0x80;
        r[dualSense ? 6 : 22] = value;
    }
    if (request.headset != 0xFF) {
        const uint8_t value = PadVolumeByte(dualSense, PadVolumeChannel::kHeadset, request.headset);
        r[dualSense ? kFlagsA : 1] |= dualSense ? 0x10 : 0x30;
        r[dualSense ? 5 : 19] = value;
        if (!dualSense)
            r[20] = value;
    }
    if (request.microphone != 0xFF) {
        r[dualSense ? kFlagsA : 1] |= 0x40;
        r[dualSense ? 7 : 21] = PadVolumeByte(dualSense, PadVolumeChannel::kMicrophone, request.microphone);
    }
    return FinishOutput(slot, r, queueNow);
}

int32_t PadDriver::SlotToggleMicrophoneMute(PadSlot& slot, uint8_t status)
{
    if (!slot.inUse || !slot.IsDualSenseFamily())
        return 0;
    slot.microphoneLight = (status & 0x04) == 0 ? 1 : 0;
    bool queueNow = false;
    uint8_t* r = BeginOutput(slot, &queueNow);
    r[0] = 0x02;
    r[kFlagsB] |= 0x03;
    MuteBytes(slot, r);
    return FinishOutput(slot, r, queueNow);
}

int32_t PadDriver::SlotSetTriggerEffect(PadSlot& slot, const EncodedTriggerEffect& encoded)
{
    int32_t result = 0;
    if (slot.inUse && slot.IsDualSenseFamily()) {
        bool queueNow = false;
        uint8_t* r = BeginOutput(slot, &queueNow);
        r[0] = 0x02;
        if ((encoded.targets & kTriggerLeft) != 0)
            r[kFlagsA] |= 0x08;
        if ((encoded.targets & kTriggerRight) != 0)
            r[kFlagsA] |= 0x04;
        WriteTriggerBlocks(slot, r, encoded, encoded.targets);
        result = FinishOutput(slot, r, queueNow);
    }
    if ((encoded.targets & kTriggerLeft) != 0) {
        slot.trigger.targets |= kTriggerLeft;
        slot.trigger.left = encoded.left;
    }
    if ((encoded.targets & kTriggerRight) != 0) {
        slot.trigger.targets |= kTriggerRight;
        slot.trigger.right = encoded.right;
    }
    return result;
}

int32_t PadDriver::SendInitialOutput(PadSlot& slot)
{
    if (!slot.inUse)
        return kPadInternalIo;
    uint8_t r[64] = {};
    if (slot.IsDualSenseFamily()) {
        r[0] = 0x02;
        r[kFlagsA] = 0x0D;
        r[kFlagsB] = 0x17;
        r[44] = PlayerLights(slot.user);
        std::memcpy(r + 45, slot.dualSenseColour, 3);
        MuteBytes(slot, r);
        WriteTriggerBlocks(slot, r, slot.trigger, kTriggerLeft | kTriggerRight);
        if (slot.connectionKind == kPadConnectionBluetooth && slot.user != 0) {
            r[kFlagsC] |= 0x02;
            r[42] = 2;
        }
        const int32_t written = WriteOutputReport(slot.deviceId, r, 48);
        return written < 0 ? written : 0;
    }
    r[0] = 0x05;
    r[1] = 0x01;
    int32_t written = WriteOutputReport(slot.deviceId, r, 32);
    if (written == kPadInternalTimedOut)
        return written;
    if (slot.user != 0) {
        std::memset(r, 0, sizeof(r));
        r[0] = 0x05;
        r[1] = 0x02;
        std::memcpy(r + 6, slot.dualShock4Colour, 3);
        written = WriteOutputReport(slot.deviceId, r, 32);
    }
    return written < 0 ? written : 0;
}

int32_t PadDriver::SendRelease(PadSlot& slot)
{
    if (!slot.inUse)
        return 0;
    uint8_t r[64] = {};
    if (slot.user == 0)
        return WriteOutputReport(slot.deviceId, r, 0);
    if (slot.IsDualSenseFamily()) {
        r[0] = 0x02;
        r[kFlagsA] = 0x8D;
        if (slot.connectionKind == kPadConnectionUsb) {
            r[kFlagsB] = 0x5B;
        } else if (slot.connectionKind == kPadConnectionBluetooth) {
            r[kFlagsB] = 0x57;
            r[47] = 0xFF;
        } else {
            r[kFlagsB] = 0x53;
        }
        r[8] = slot.audioControl & 0x30;
        r[kRightBlock] = kTriggerModeOff;
        r[kLeftBlock] = kTriggerModeOff;
        if (slot.product == kProductDualSenseEdge)
            r[kFlagsC] |= 0x80;
        slot.vibrationMode = 1;
        return WriteOutputReport(slot.deviceId, r, 48);
    }
    r[0] = 0x05;
    r[2] = 0x03;
    return WriteOutputReport(slot.deviceId, r, 32);
}

void PadDriver::ApplyUserDefaults(PadSlot& slot)
{
    if (slot.user >= 1 && slot.user <= 4)
        std::memcpy(slot.dualShock4Colour, kUserColours[slot.user - 1], 3);
    std::memset(slot.dualSenseColour, 0, 3);
    slot.motionFlags = 9;
    slot.trigger = {};
    slot.trigger.targets = kTriggerLeft | kTriggerRight;
    slot.trigger.left[0] = kTriggerModeOff;
    slot.trigger.right[0] = kTriggerModeOff;
    slot.vibrationMode = 1;
    slot.audioControl = 0;
    slot.microphoneLight = 0;
    SendInitialOutput(slot);
}

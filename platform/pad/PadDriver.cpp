#include "platform/pad/PadDriver.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "host/hid/HidDevices.h"
#include "platform/pad/PadWorker.h"

namespace {

void PrepareState(PadState* out)
{
    *out = PadState();
    out->leftX = out->leftY = out->rightX = out->rightY = 128;
    out->orientation[3] = 1.0f;
    out->acceleration[1] = 1.0f;
}

void DefaultMotion(PadState* out)
{
    for (int i = 0; i < 3; ++i) {
        out->orientation[i] = 0.0f;
        out->acceleration[i] = i == 1 ? 1.0f : 0.0f;
        out->angularVelocity[i] = 0.0f;
    }
    out->orientation[3] = 1.0f;
}

}  // namespace

int32_t DecodeBcdVersion(uint16_t bcd)
{
    int32_t value = 0;
    for (int shift = 12; shift >= 0; shift -= 4)
        value = value * 10 + std::min<int32_t>((bcd >> shift) & 0xF, 9);
    return value;
}

uint16_t PadSlot::FirmwareWord() const
{
    const size_t at = ::IsDualSenseFamily(product) ? kPadFirmwareWordDualSense : kPadFirmwareWordDualShock4;
    return static_cast<uint16_t>(info[at] | info[at + 1] << 8);
}

PadDriver::PadDriver(host::HidBackend* backend) : m_backend(backend) {}

PadDriver::~PadDriver()
{
    Shutdown();
}

PadDriver& PadDriver::Instance()
{
    static PadDriver driver(&host::SystemHidBackend());
    return driver;
}

void PadDriver::SetBackend(host::HidBackend* backend)
{
    if (!m_initialized)
        m_backend = backend;
}

void PadDriver::SetTimings(const Timings& timings)
{
    if (!m_initialized)
        m_timings = timings;
}

void PadDriver::SetBluetoothEnabled(bool on)
{
    if (!m_initialized)
        m_bluetooth = on;
}

int32_t PadDriver::Initialize()
{
    if (m_initialized)
        return 0;
    if (!StartThreads()) {
        StopThreads();
        return kPadErrorInternal;
    }
    m_initialized = true;
    return 0;
}

void PadDriver::Shutdown()
{
    if (!m_initialized)
        return;
    StopThreads();
    m_initialized = false;
}

PadSlot* PadDriver::FindSlotByHandle(int32_t handle)
{
    if (handle <= 0)
        return nullptr;
    for (PadSlot& slot : m_slots)
        if (slot.handle == handle)
            return &slot;
    return nullptr;
}

PadSlot* PadDriver::FindSlotByDevice(int32_t deviceId)
{
    if (deviceId <= 0)
        return nullptr;
    for (PadSlot& slot : m_slots)
        if (slot.deviceId == deviceId)
            return &slot;
    return nullptr;
}

void PadDriver::ResetSlots()
{
    for (PadSlot& slot : m_slots)
        slot = PadSlot();
}

int32_t PadDriver::CheckUserArguments(int32_t user, int32_t reserved1, int32_t reserved2) const
{
    if (!m_initialized)
        return kPadErrorNotInitialized;
    if (user < 1 || user > 4 || reserved1 != 0 || reserved2 != 0)
        return kPadErrorInvalidArgument;
    return m_slotLock ? 0 : kPadErrorInternal;
}

int32_t PadDriver::OpenUser(int32_t user, int32_t reserved1, int32_t reserved2)
{
    if (const int32_t refused = CheckUserArguments(user, reserved1, reserved2); refused != 0)
        return refused;
    std::lock_guard<std::mutex> lock(*m_slotLock);
    for (const PadSlot& slot : m_slots)
        if (slot.user == user && slot.handle != 0)
            return kPadErrorUserAlreadyOpen;
    PadSlot* chosen = nullptr;
    for (PadSlot& slot : m_slots)
        if (chosen == nullptr && slot.inUse && slot.handle == 0)
            chosen = &slot;
    for (PadSlot& slot : m_slots)
        if (chosen == nullptr && slot.handle == 0)
            chosen = &slot;
    if (chosen == nullptr)
        return kPadErrorInternal;
    const int32_t handle = user + 256 * m_sequence;
    m_sequence = static_cast<uint8_t>(m_sequence == 255 ? 1 : m_sequence + 1);
    chosen->handle = handle;
    chosen->user = user;
    chosen->reserved = 0;
    ApplyUserDefaults(*chosen);
    return handle;
}

int32_t PadDriver::GetHandle(int32_t user, int32_t reserved1, int32_t reserved2)
{
    if (const int32_t refused = CheckUserArguments(user, reserved1, reserved2); refused != 0)
        return refused;
    std::lock_guard<std::mutex> lock(*m_slotLock);
    for (const PadSlot& slot : m_slots)
        if (slot.user == user)
            return slot.handle != 0 ? slot.handle : kPadErrorNoHandle;
    return kPadErrorNoHandle;
}

int32_t PadDriver::OnSlot(int32_t handle, bool argumentsValid, const std::function<int32_t(PadSlot&)>& body)
{
    if (!m_initialized)
        return kPadErrorNotInitialized;
    if (!argumentsValid)
        return kPadErrorInvalidArgument;
    if (!m_slotLock)
        return kPadErrorInternal;
    std::lock_guard<std::mutex> lock(*m_slotLock);
    PadSlot* slot = FindSlotByHandle(handle);
    return slot == nullptr ? kPadErrorInvalidHandle : body(*slot);
}

int32_t PadDriver::Close(int32_t handle)
{
    return OnSlot(handle, true, [&](PadSlot& slot) {
        SendRelease(slot);
        slot.connectionCount = 0;
        slot.handle = 0;
        slot.user = 0;
        slot.reserved = 0;
        return 0;
    });
}

int32_t PadDriver::ReadState(int32_t handle, PadState* out)
{
    return OnSlot(handle, out != nullptr, [&](PadSlot& slot) {
        PrepareState(out);
        if (!slot.inUse || slot.newest == nullptr)
            return 0;
        const PadStateEntry& entry = *slot.newest;
        out->buttons = entry.buttons & ~(kPadButtonCreate | kPadButtonPs | kPadButtonMute);
        out->leftX = entry.leftX;
        out->leftY = entry.leftY;
        out->rightX = entry.rightX;
        out->rightY = entry.rightY;
        out->l2 = entry.l2;
        out->r2 = entry.r2;
        if (slot.motion.calibrated != 0 && (slot.motionFlags & kPadMotionFlagReadMotion) != 0) {
            std::memcpy(out->orientation, entry.orientation, sizeof(out->orientation));
            std::memcpy(out->acceleration, entry.acceleration, sizeof(out->acceleration));
            std::memcpy(out->angularVelocity, entry.angularVelocity, sizeof(out->angularVelocity));
        } else {
            DefaultMotion(out);
        }
        out->connected = 1;
        out->connectionCount = slot.connectionCount;
        out->timestamp = entry.time;
        out->touchCount = std::min<uint8_t>(entry.touchCount, 2);
        for (int i = 0; i < out->touchCount; ++i) {
            out->touches[i].x = entry.touches[i].x;
            out->touches[i].y = entry.touches[i].y;
            out->touches[i].fingerId = entry.touches[i].fingerId;
        }
        return 0;
    });
}

int32_t PadDriver::GetControllerInformation(int32_t handle, PadControllerInformation* out)
{
    return OnSlot(handle, out != nullptr, [&](PadSlot& slot) {
        *out = PadControllerInformation();
        out->connectionCount = slot.connectionCount;
        if (slot.inUse && slot.storedCount > 0) {
            out->touchPadDensity = static_cast<float>(slot.touchDensity) / 100.0f;
            out->touchPadWidth = slot.touchWidth;
            out->touchPadHeight = slot.touchHeight;
            out->leftDeadZone = slot.leftDeadZone;
            out->rightDeadZone = slot.rightDeadZone;
            out->connected = 1;
        }
        return 0;
    });
}

int32_t PadDriver::GetDeviceClass(int32_t handle, int32_t* out)
{
    return OnSlot(handle, out != nullptr, [&](PadSlot& slot) {
        *out = !slot.inUse ? 0 : slot.IsDualSenseFamily() ? 2 : 1;
        return 0;
    });
}

int32_t PadDriver::IsFirmwareOutdated(int32_t handle)
{
    return OnSlot(handle, true, [&](PadSlot& slot) {
        if (!slot.inUse || !slot.IsDualSenseFamily())
            return kPadErrorNoDevice;
        const uint16_t limit = slot.product == kProductDualSenseEdge ? 336 : 912;
        return slot.FirmwareWord() < limit ? 1 : 0;
    });
}

int32_t PadDriver::SetVibration(int32_t handle, const uint8_t* motors)
{
    return OnSlot(handle, motors != nullptr, [&](PadSlot& slot) {
        return SlotSetVibration(slot, motors[1], motors[0]) < 0 ? kPadErrorInternal : 0;
    });
}

int32_t PadDriver::SetVibrationMode(int32_t handle, int32_t mode)
{
    return OnSlot(handle, mode >= 1 && mode <= 5, [&](PadSlot& slot) {
        return SlotSetVibrationMode(slot, static_cast<uint8_t>(mode)) < 0 ? kPadErrorInternal : 0;
    });
}

int32_t PadDriver::SetTriggerEffect(int32_t handle, const TriggerEffectRequest* request)
{
    EncodedTriggerEffect encoded;
    const bool valid = request != nullptr && request->IsValid();
    if (valid)
        request->Encode(&encoded);
    return OnSlot(handle, valid, [&](PadSlot& slot) {
        return SlotSetTriggerEffect(slot, encoded) < 0 ? kPadErrorInternal : 0;
    });
}

int32_t PadDriver::IsUsbAudioDevice(int32_t handle)
{
    return OnSlot(handle, true, [&](PadSlot& slot) {
        if (!slot.inUse || !m_deviceLock)
            return kPadErrorNoDevice;
        std::lock_guard<std::mutex> devices(*m_deviceLock);
        const PadDevice* record = FindDevice(slot.deviceId);
        if (record == nullptr)
            return kPadErrorNoDevice;
        // A pad behind the adapter is judged by the adapter's product.
        const uint16_t product = record->behindAdapter != 0 ? kProductWirelessAdapter : record->product;
        if (slot.connectionKind != kPadConnectionUsb)
            return 0;
        return product == kProductDualShock4Second || product == kProductWirelessAdapter || IsDualSenseFamily(product) ? 1 : 0;
    });
}

int32_t PadDriver::SetAudioOutputPath(int32_t handle, int32_t path)
{
    return OnSlot(handle, path >= 0 && path <= 4, [&](PadSlot& slot) {
        const int32_t result = SlotSetAudioOutputPath(slot, path);
        return result == 0 || result == kPadErrorNoDevice ? result : kPadErrorInternal;
    });
}

int32_t PadDriver::SetAudioVolume(int32_t handle, const AudioVolumeRequest* request)
{
    bool valid = request != nullptr;
    for (int i = 0; valid && i < 3; ++i) {
        const uint8_t volume = i == 0 ? request->speaker : i == 1 ? request->headset : request->microphone;
        valid = static_cast<int8_t>(volume) >= -1;
    }
    return OnSlot(handle, valid, [&](PadSlot& slot) {
        const int32_t result = SlotSetAudioVolume(slot, *request);
        return result >= 0 ? 0 : result == kPadErrorNoDevice ? result : kPadErrorInternal;
    });
}

int32_t PadDriver::Attach(int32_t deviceId, uint16_t vendor, uint16_t product, int32_t firmwareNumber, const uint8_t* info,
                          int32_t connection, const PadCalibration* calibration)
{
    if (!m_slotLock)
        return kPadInternalNoSlot;
    std::lock_guard<std::mutex> lock(*m_slotLock);
    if (PadSlot* slot = FindSlotByDevice(deviceId)) {
        ++slot->connectionCount;
        slot->connectionKind = connection;
        slot->firmwareNumber = firmwareNumber;
        slot->vendor = vendor;
        slot->product = product;
        slot->inUse = 1;
        return SendInitialOutput(*slot);
    }
    PadSlot* slot = nullptr;
    for (PadSlot& candidate : m_slots)
        if (slot == nullptr && !candidate.inUse)
            slot = &candidate;
    if (slot == nullptr)
        return kPadInternalNoSlot;
    PadSlot kept;
    kept.connectionCount = slot->connectionCount;
    kept.motionFlags = slot->motionFlags;
    kept.handle = slot->handle;
    kept.user = slot->user;
    kept.reserved = slot->reserved;
    kept.vibrationMode = slot->vibrationMode;
    kept.microphoneLight = slot->microphoneLight;
    std::memcpy(kept.dualShock4Colour, slot->dualShock4Colour, 3);
    std::memcpy(kept.dualSenseColour, slot->dualSenseColour, 3);
    kept.trigger = slot->trigger;
    *slot = kept;
    slot->deviceId = deviceId;
    slot->firmwareNumber = firmwareNumber;
    std::memcpy(slot->info, info, sizeof(slot->info));
    slot->connectionKind = connection;
    slot->vendor = vendor;
    slot->product = product;
    if (calibration != nullptr)
        PadMotion::Calibrate(&slot->motion, *calibration, IsDualSenseFamily(product));
    slot->audioControl = 0;
    ++slot->connectionCount;
    slot->inUse = 1;
    return SendInitialOutput(*slot);
}

void PadDriver::Detach(int32_t deviceId)
{
    if (!m_slotLock)
        return;
    std::lock_guard<std::mutex> lock(*m_slotLock);
    if (PadSlot* slot = FindSlotByDevice(deviceId)) {
        slot->deviceId = 0;
        slot->inUse = 0;
    }
}

void PadDriver::StoreReport(int32_t deviceId, const PadReport& report)
{
    if (!m_slotLock)
        return;
    std::lock_guard<std::mutex> lock(*m_slotLock);
    PadSlot* slot = FindSlotByDevice(deviceId);
    if (slot == nullptr)
        return;
    PadStateEntry& entry = slot->history[slot->writeIndex];
    entry = PadStateEntry();
    entry.time = report.time;
    entry.buttons = report.buttons;
    entry.leftX = report.leftX;
    entry.leftY = report.leftY;
    entry.rightX = report.rightX;
    entry.rightY = report.rightY;
    entry.l2 = report.l2;
    entry.r2 = report.r2;
    entry.status = report.status;
    const bool dualShock4 = !slot->IsDualSenseFamily();
    const struct {
        uint8_t touch;
        uint16_t x, y;
    } touches[2] = {{report.touch1, report.touch1X, report.touch1Y}, {report.touch2, report.touch2X, report.touch2Y}};
    for (const auto& touch : touches) {
        if ((touch.touch & 0x80) != 0)
            continue;
        PadTouchPoint& point = entry.touches[entry.touchCount++];
        point.fingerId = touch.touch & 0x7F;
        point.x = touch.x;
        point.y = touch.y;
        if (dualShock4) {
            // The DualShock 4's pad is 942 high; the driver gives every pad the DualSense height.
            const uint32_t scaled = static_cast<uint32_t>(touch.y) * 1080u / 942u;
            point.y = static_cast<uint16_t>(scaled == 1078 ? 1079 : scaled);
        }
    }
    const PadStateEntry* previous = slot->newest;
    PadMotion::Process(&slot->motion, slot->motionFlags, dualShock4, previous, &entry, report);
    slot->writeIndex = (slot->writeIndex + 1) % kPadHistoryLength;
    slot->storedCount = std::min(slot->storedCount + 1, kPadHistoryLength);
    if (previous != nullptr && (previous->buttons & kPadButtonMute) != 0 && (report.buttons & kPadButtonMute) == 0)
        SlotToggleMicrophoneMute(*slot, report.status);
    if ((slot->audioControl & 0x03) == 0 && (previous == nullptr || ((previous->status ^ report.status) & 0x02) != 0)) {
        const int32_t bit = (report.status & 0x02) != 0 ? 0 : 1;
        SlotSetAudioControlBits(*slot, bit, bit);
    }
    slot->newest = &entry;
}

int32_t PadDriver::SlotDeviceId(int32_t slot)
{
    if (!m_slotLock || slot < 0 || slot > 3)
        return 0;
    std::lock_guard<std::mutex> lock(*m_slotLock);
    return m_slots[slot].inUse ? m_slots[slot].deviceId : 0;
}

std::vector<std::string> PadDriver::WaitingPaths()
{
    std::lock_guard<std::mutex> lock(m_mapLock);
    std::vector<std::string> paths;
    for (const auto& [path, kind] : m_waiting)
        paths.push_back(path);
    return paths;
}

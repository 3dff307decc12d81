#pragma once
// PadDriver: drives PlayStation pads (DualShock 4, its wireless adapter, DualSense, DualSense
// Edge) attached as HID devices. A C-style interface over small integer handles (user + 256 x
// a sequence byte): every call answers 0 or a non-negative value, or a 0x8092xxxx code. Behind
// it four slots hold each user's pad: a hot-plug thread finds devices, a reader thread per pad
// stores its input reports in the slot's history, a writer thread sends the output reports.
// Callers may use it from any thread; Initialize and Shutdown are not meant to run alongside
// other calls. One driver per process (Instance), over the machine's HID devices unless a test
// gives it another backend while it is stopped.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/pad/PadSlot.h"
#include "platform/pad/PadState.h"

namespace host {
class HidBackend;
class HidDevice;
struct HidCaps;
}
class PadWorker;
struct PadReport;

class PadDriver {
public:
    explicit PadDriver(host::HidBackend* backend);
    ~PadDriver();
    PadDriver(const PadDriver&) = delete;
    PadDriver& operator=(const PadDriver&) = delete;

    static PadDriver& Instance();

    int32_t Initialize();
    void Shutdown();
    int32_t IsInitialized() const { return m_initialized.load() ? 1 : 0; }

    int32_t OpenUser(int32_t user, int32_t reserved1, int32_t reserved2);
    int32_t GetHandle(int32_t user, int32_t reserved1, int32_t reserved2);
    int32_t Close(int32_t handle);
    int32_t ReadState(int32_t handle, PadState* out);
    int32_t GetControllerInformation(int32_t handle, PadControllerInformation* out);
    int32_t GetDeviceClass(int32_t handle, int32_t* out);
    int32_t IsFirmwareOutdated(int32_t handle);
    // motors[0] the large (left) motor, motors[1] the small (right) one.
    int32_t SetVibration(int32_t handle, const uint8_t* motors);
    int32_t SetVibrationMode(int32_t handle, int32_t mode);
    int32_t SetTriggerEffect(int32_t handle, const TriggerEffectRequest* request);
    int32_t IsUsbAudioDevice(int32_t handle);
    int32_t SetAudioOutputPath(int32_t handle, int32_t path);
    int32_t SetAudioVolume(int32_t handle, const AudioVolumeRequest* request);

    // Settings for tests and for the start-up; only while stopped.
    struct Timings {
        uint32_t scanIntervalMs = 500;
        uint32_t readTimeoutMs = 100;
        uint32_t readSleepMs = 2;
        // How long later scans wait for an adapter of the first scan to see its pad.
        uint32_t adapterStartTimeoutMs = 3000;
    };
    void SetBackend(host::HidBackend* backend);
    void SetTimings(const Timings& timings);
    void SetBluetoothEnabled(bool on);
    // Tests: the device ids attached to slots, and the paths waiting for a record.
    int32_t SlotDeviceId(int32_t slot);
    std::vector<std::string> WaitingPaths();

private:
    friend class PadDriverAccess;
    struct OutputRequest {
        int32_t deviceId = -1;
        std::vector<uint8_t> data;
    };
    struct CableEntry {
        bool seen = false;
        uint8_t address[6] = {};
        std::string path;
    };
    struct AdapterStart {
        bool inUse = false;
        int32_t deviceId = 0;
        uint64_t since = 0;
    };

    // PadDriver.cpp: slots. OnSlot makes the checks every call on a handle makes (initialised,
    // arguments, the lock, the handle) and runs `body` on the slot under the slot lock.
    int32_t OnSlot(int32_t handle, bool argumentsValid, const std::function<int32_t(PadSlot&)>& body);
    // The same checks for the calls that take a user.
    int32_t CheckUserArguments(int32_t user, int32_t reserved1, int32_t reserved2) const;
    PadSlot* FindSlotByHandle(int32_t handle);
    PadSlot* FindSlotByDevice(int32_t deviceId);
    int32_t Attach(int32_t deviceId, uint16_t vendor, uint16_t product, int32_t firmwareNumber, const uint8_t* info,
                   int32_t connection, const PadCalibration* calibration);
    void Detach(int32_t deviceId);
    void StoreReport(int32_t deviceId, const PadReport& report);
    void ResetSlots();

    // PadDriver_output.cpp: output reports and the writer.
    int32_t DeviceOf(int32_t deviceId, std::shared_ptr<host::HidDevice>* device, uint16_t* product, host::HidCaps* caps);
    int32_t WriteOutputReport(int32_t deviceId, const uint8_t* report, size_t length);
    int32_t SetFeatureReport(int32_t deviceId, const uint8_t* report, size_t length);
    int32_t SendModeFeatureReport(const PadDevice& record, bool adapter);
    int32_t QueueOutput(PadSlot& slot, uint8_t* report);
    void OnOutputComplete(int32_t deviceId);
    uint8_t* BeginOutput(PadSlot& slot, bool* queueNow);
    int32_t FinishOutput(PadSlot& slot, uint8_t* report, bool queueNow);
    int32_t SlotSetVibration(PadSlot& slot, uint8_t small, uint8_t large);
    int32_t SlotSetVibrationMode(PadSlot& slot, uint8_t mode);
    int32_t SlotRefreshOutput(PadSlot& slot);
    int32_t SlotSetAudioOutputPath(PadSlot& slot, int32_t path);
    int32_t SlotSetAudioControlBits(PadSlot& slot, int32_t first, int32_t second);
    int32_t SlotSetAudioVolume(PadSlot& slot, const AudioVolumeRequest& request);
    int32_t SlotToggleMicrophoneMute(PadSlot& slot, uint8_t status);
    int32_t SlotSetTriggerEffect(PadSlot& slot, const EncodedTriggerEffect& encoded);
    int32_t SendInitialOutput(PadSlot& slot);
    int32_t SendRelease(PadSlot& slot);
    void ApplyUserDefaults(PadSlot& slot);
    void WriteTriggerBlocks(const PadSlot& slot, uint8_t* report, const EncodedTriggerEffect& effect, uint8_t targets);
    void WriterMain(PadWorker& self);

    // PadDriver_discovery.cpp: threads, device records, hot-plug, readers, the adapter.
    bool StartThreads();
    void StopThreads();
    PadDevice* CreateDevice(const PadDevice& from, const std::string& path, int32_t kind);
    void ReleaseDevice(int32_t deviceId);
    PadDevice* FindDevice(int32_t deviceId);
    bool StartReader(int32_t deviceId, bool adapter);
    void HotPlugMain(PadWorker& self);
    void Scan(bool first);
    void ReaderMain(PadWorker& self, int32_t deviceId);
    void AdapterReaderMain(PadWorker& self, int32_t deviceId);
    void ReaderExit(int32_t deviceId, int32_t kind, bool released);
    bool ReadFirmwareInfo(PadDevice& record);
    bool HandOver(int32_t deviceId);
    void LeaveAdapterStart(int32_t deviceId);
    void SleepInterruptible(PadWorker& self, uint32_t milliseconds);

    host::HidBackend* m_backend;
    Timings m_timings;
    bool m_bluetooth = false;
    std::atomic<bool> m_initialized{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_startFlag{true};
    std::atomic<bool> m_readersMayRun{false};

    std::unique_ptr<std::mutex> m_slotLock;
    std::unique_ptr<std::mutex> m_deviceLock;
    PadSlot m_slots[4];
    uint8_t m_sequence = 1;
    PadDevice m_devices[kPadDeviceCount];

    // The hot-plug thread's maps; readers take waiting entries out and put retry entries in.
    std::mutex m_mapLock;
    std::map<std::string, int32_t> m_ignored;
    std::map<std::string, int32_t> m_waiting;
    std::map<std::string, int32_t> m_retry;
    CableEntry m_cables[4];
    AdapterStart m_adapterStarts[4];

    std::mutex m_threadLock;
    std::unique_ptr<PadWorker> m_hotPlug;
    std::unique_ptr<PadWorker> m_writer;
    std::vector<std::unique_ptr<PadWorker>> m_readers;  // at most 12 running

    std::mutex m_queueLock;
    std::condition_variable m_queueSignal;
    std::deque<OutputRequest> m_queue;
};

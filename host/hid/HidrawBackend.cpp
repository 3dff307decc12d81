// The machine's HID devices through hidraw: enumeration from sysfs, reports through the device
// node, capabilities from the device's own report descriptor.
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/hid/HidDevices.h"
#include "host/hid/HidReportDescriptor.h"

namespace host {

namespace {

namespace fs = std::filesystem;

bool ReadHidId(const fs::path& uevent, uint16_t* vendor, uint16_t* product)
{
    std::ifstream in(uevent);
    std::string line;
    while (std::getline(in, line)) {
        unsigned bus = 0, v = 0, p = 0;
        if (std::sscanf(line.c_str(), "HID_ID=%x:%x:%x", &bus, &v, &p) == 3) {
            *vendor = static_cast<uint16_t>(v);
            *product = static_cast<uint16_t>(p);
            return true;
        }
    }
    return false;
}

// The release number of the USB device above the HID interface; 0 when there is none.
uint16_t ReadVersion(const fs::path& device)
{
    std::error_code error;
    fs::path at = fs::canonical(device, error);
    for (int depth = 0; !error && depth < 8 && at.has_parent_path(); ++depth, at = at.parent_path()) {
        std::ifstream in(at / "bcdDevice");
        unsigned value = 0;
        if (in >> std::hex >> value)
            return static_cast<uint16_t>(value);
    }
    return 0;
}

class HidrawDevice final : public HidDevice {
public:
    explicit HidrawDevice(int fd) : m_fd(fd)
    {
        int descriptorSize = 0;
        hidraw_report_descriptor descriptor = {};
        if (ioctl(m_fd, HIDIOCGRDESCSIZE, &descriptorSize) == 0 && descriptorSize > 0 &&
            descriptorSize <= HID_MAX_DESCRIPTOR_SIZE) {
            descriptor.size = static_cast<uint32_t>(descriptorSize);
            if (ioctl(m_fd, HIDIOCGRDESC, &descriptor) == 0)
                m_parsed = ParseHidReportDescriptor(descriptor.value, descriptor.size, &m_caps, &m_values);
        }
    }
    ~HidrawDevice() override { close(m_fd); }

    bool GetCaps(HidCaps* caps) override
    {
        *caps = m_caps;
        return m_parsed;
    }
    bool GetFeatureValueCaps(std::vector<HidValueCap>* caps) override
    {
        *caps = m_values;
        return m_parsed;
    }
    HidIo Read(uint8_t* buffer, size_t size, uint32_t timeoutMs, size_t* bytesRead) override
    {
        *bytesRead = 0;
        pollfd p = {m_fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(timeoutMs));
        if (ready == 0)
            return HidIo::kTimedOut;
        if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return HidIo::kFailed;
        // hidraw hands over one report per read: gather what is queued, one report length apart.
        const size_t step = m_caps.inputReportLength != 0 ? m_caps.inputReportLength : size;
        while (size - *bytesRead >= step) {
            const ssize_t n = read(m_fd, buffer + *bytesRead, step);
            if (n < 0)
                return errno == EAGAIN || *bytesRead > 0 ? HidIo::kDone : HidIo::kFailed;
            if (n == 0)
                break;
            *bytesRead += static_cast<size_t>(n);
            if (static_cast<size_t>(n) != step)
                break;
        }
        return HidIo::kDone;
    }
    HidIo Write(const uint8_t* report, size_t size, uint32_t timeoutMs) override
    {
        pollfd p = {m_fd, POLLOUT, 0};
        const int ready = poll(&p, 1, static_cast<int>(timeoutMs));
        if (ready == 0)
            return HidIo::kTimedOut;
        if (ready < 0)
            return HidIo::kFailed;
        return write(m_fd, report, size) == static_cast<ssize_t>(size) ? HidIo::kDone : HidIo::kFailed;
    }
    bool GetFeature(uint8_t* buffer, size_t size) override
    {
        return ioctl(m_fd, HIDIOCGFEATURE(size), buffer) >= 0;
    }
    bool SetFeature(const uint8_t* report, size_t size) override
    {
        return ioctl(m_fd, HIDIOCSFEATURE(size), report) >= 0;
    }

private:
    int m_fd;
    bool m_parsed = false;
    HidCaps m_caps;
    std::vector<HidValueCap> m_values;
};

class HidrawBackend final : public HidBackend {
public:
    std::vector<HidDeviceInfo> Enumerate() override
    {
        std::vector<HidDeviceInfo> devices;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator("/sys/class/hidraw", error)) {
            HidDeviceInfo info;
            if (!ReadHidId(entry.path() / "device" / "uevent", &info.vendor, &info.product))
                continue;
            info.version = ReadVersion(entry.path() / "device");
            info.path = "/dev/" + entry.path().filename().string();
            devices.push_back(std::move(info));
        }
        return devices;
    }
    std::unique_ptr<HidDevice> Open(const std::string& path) override
    {
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        return std::make_unique<HidrawDevice>(fd);
    }
};

}  // namespace

HidBackend& SystemHidBackend()
{
    static HidrawBackend backend;
    return backend;
}

}  // namespace host

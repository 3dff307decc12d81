#pragma once
// The answers of the three GPU vendors' driver interfaces, as the device layer asks them at
// start-up: driver versions, the outdated-driver profile query, and what the GPU throughput is
// estimated from (core counts and clocks, the vendor's own figure, execution units and
// frequency). Part of the system profile; tests edit them. Status values are the interfaces'
// own: 0 success, negative failures.
#include <cstdint>
#include <string>
#include <vector>

namespace host::gpu {

struct NvidiaDriverProfile {
    int32_t initializeStatus = 0;
    int32_t interfaceVersionStatus = 0;
    int32_t driverVersionStatus = 0;
    uint32_t driverVersion = 56694;  // 566.94
    std::string branch = "r566_00";
    // The application-profile query's status (-163: no such profile).
    int32_t profileQueryStatus = 0;
    struct LogicalGpu {
        uint64_t adapterLuid = 0;
        int32_t infoStatus = 0;
        bool hasPhysicalGpu = true;
        int32_t coreCountStatus = 0;
        uint32_t coreCount = 0;
        uint32_t baseClockKHz = 0;   // 0: absent
        uint32_t boostClockKHz = 0;  // 0: absent
    };
    int32_t enumerateStatus = 0;
    std::vector<LogicalGpu> logicalGpus;
    int32_t unloadStatus = 0;
};

struct AmdServicesProfile {
    // 0 success, 5 legacy driver, 6 no driver installed, others failures.
    int32_t initializeResult = 0;
    uint32_t softwareVersion[3] = {24, 10, 1};  // the Radeon software version
    struct Gpu {
        uint32_t deviceId = 0;
        double teraFlops = 0.0;
    };
    std::vector<Gpu> gpus;
    // The GPU-information record the services fill is refused by the allocation callbacks.
    bool gpuInfoAllocationFails = false;
    // The extension's device creation (0 success, negative failures) and what it was given.
    int32_t createDeviceResult = 0;
    std::string applicationName;
    uint32_t applicationVersion = 0;
    std::string engineName;
    uint32_t engineVersion = 0;
    // Devices the extension made and destroyed.
    uint32_t devicesCreated = 0;
    uint32_t devicesDestroyed = 0;
};

struct IntelExtensionsProfile {
    bool libraryPresent = true;
    struct Version {
        uint32_t hardwareLevel = 0;
        uint32_t interfaceVersion = 0;
        uint32_t revision = 0;
    };
    std::vector<Version> versions;
    int32_t createContextStatus = 0;
    uint32_t euCount = 0;
    uint32_t maxFrequencyMhz = 0;
};

}  // namespace host::gpu

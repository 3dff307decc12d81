#pragma once
// AdapterProfile: what the software device says about the adapter it pretends to be: its
// description and ids, its outputs, the highest feature level a device can be made at, its
// feature answers and its driver version. Editable by tests (vendor paths, memory budgets,
// missing features). The default vendor is none of the vendors the layer above treats
// specially, it is no software adapter and it passes the capability check.
#include "host/gpu/FeatureSupport.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host::gpu {

// One display mode an output lists.
struct DisplayModeDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 0;
    uint32_t format = 0;
    uint32_t scanlineOrdering = 0;
    uint32_t scaling = 0;  // 0 unspecified, 1 centred, 2 stretched
    bool stereo = false;
};

// Colour spaces an output reports.
constexpr uint32_t kColorSpaceRgbFullG22P709 = 0;
constexpr uint32_t kColorSpaceRgbFullG2084P2020 = 12;

struct OutputProfile {
    std::string deviceName = "\\\\.\\DISPLAY1";  // the output's display device name
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 1920;
    int32_t bottom = 1080;
    // Outputs of older drivers answer only the basic mode list, without colour space or stereo.
    bool extendedInterface = true;
    uint32_t colorSpace = kColorSpaceRgbFullG22P709;
    // Whether swap chains on this output may present in the HDR colour space while the output
    // runs in it (some displays report it without allowing it).
    bool hdrPresentSupported = true;
    // Luminance the output reports, in nits.
    float maxLuminance = 270.0f;
    float minLuminance = 0.5f;
    float maxFullFrameLuminance = 270.0f;
    std::vector<DisplayModeDesc> modes;
};

struct AdapterProfile {
    uint32_t vendorId = 0x1F3A;
    uint32_t deviceId = 0x0001;
    uint32_t subSysId = 0;
    uint32_t revision = 1;
    std::string description = "Software GPU";
    uint64_t luid = 0x0000000100000001ull;
    bool softwareAdapter = false;
    // Devices can be made at feature levels up to this one (0xC200 is 12_2, 0xC100 12_1).
    uint32_t maxFeatureLevel = 0xC200;
    // The answer of making a device on this adapter (a failure injected by tests).
    HResult deviceCreateResult = kOk;
    FeatureSupport features;
    // The user-mode driver version, 16 bits per part (31.0.101.5590 as one number).
    int64_t userModeDriverVersion = (int64_t{31} << 48) | (int64_t{0} << 32) | (int64_t{101} << 16) | 5590;
    HResult userModeDriverVersionResult = kOk;  // a failure: the version cannot be read
    std::vector<OutputProfile> outputs;
    uint64_t dedicatedVideoMemory = 8ull << 30;
    uint64_t sharedSystemMemory = 16ull << 30;
    // Budgets the allocator stand-in reports (local: default heaps; non-local: upload, read-back).
    uint64_t localBudget = 7ull << 30;
    uint64_t nonLocalBudget = 4ull << 30;
    uint64_t timestampFrequency = 10000000;
    // The highest shader model the device answers when asked (0x66 is 6.6).
    uint32_t highestShaderModel = 0x66;
};

}  // namespace host::gpu

#pragma once
// SystemProfile: the machine the software device pretends to run on: its graphics adapters (in
// the factory's plain order, and the order by preference for high performance), whether
// presents may tear, the display configuration and the vendors' driver interfaces. Made from
// SDL's displays on first use (one adapter with one output per display); tests edit it and
// reset it. Changing the adapters while factories exist makes those factories no longer current,
// as a driver update or a new adapter would. Main thread.
#include "host/gpu/AdapterProfile.h"
#include "host/gpu/DisplayConfiguration.h"
#include "host/gpu/VendorDrivers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host::gpu {

struct SystemProfile {
    std::vector<AdapterProfile> adapters;
    // Indices into `adapters`, best first for high performance; empty: the plain order.
    std::vector<uint32_t> highPerformanceOrder;
    bool tearingSupported = true;
    bool factoryCreateFails = false;
    DisplayConfiguration display;
    NvidiaDriverProfile nvidia;
    AmdServicesProfile amd;
    IntelExtensionsProfile intel;
};

const SystemProfile& GetSystemProfile();
SystemProfile& EditSystemProfile();
// Back to the machine's own profile (from SDL's displays).
void ResetSystemProfile();
// The adapters changed: every factory made before this is no longer current.
void SignalAdaptersChanged();
uint64_t AdapterGeneration();

// The output of that device name as the machine shows it now (its colour space follows the
// display's HDR switch at once); null when no adapter has it.
const OutputProfile* FindCurrentOutput(const std::string& deviceName);

// The profile the machine's displays give: one adapter, an output, a path and a target mode per
// SDL display (a single 1920 x 1080 60 Hz display without video).
SystemProfile MakeDesktopSystemProfile();

}  // namespace host::gpu

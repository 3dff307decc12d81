#pragma once
// Adapter: one graphics adapter as a factory enumerates it: its description and ids, its
// outputs, its driver version and the devices it can make. A value copied from the system
// profile when enumerated, so later edits of the profile do not change it. Any thread.
#include "host/gpu/AdapterProfile.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/Output.h"

#include <cstdint>

namespace host::gpu {

class Device;

class Adapter {
public:
    Adapter() = default;
    explicit Adapter(const AdapterProfile& profile) : m_profile(profile) {}

    const AdapterProfile& Desc() const { return m_profile; }
    uint64_t Luid() const { return m_profile.luid; }
    // The output at `index`; kNotFound past the last.
    HResult EnumOutputs(uint32_t index, Output* output) const;
    // A device at `featureLevel`; kUnsupported above the adapter's highest level. With a null
    // `device` only asks whether one could be made.
    HResult CreateDevice(uint32_t featureLevel, Device** device) const;
    // The user-mode driver version, 16 bits per part.
    HResult GetUserModeDriverVersion(int64_t* version) const;

private:
    AdapterProfile m_profile;
};

}  // namespace host::gpu

#pragma once
// Output: one display output of an adapter, as an adapter enumerates it: its device name, its
// place on the desktop, its colour space and the display modes it lists per format. A value
// copied from the system profile when enumerated, except the colour space, which is read from the
// machine when asked. Any thread.
#include "host/gpu/AdapterProfile.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>

namespace host::gpu {

class Output {
public:
    Output() = default;
    explicit Output(const OutputProfile& profile) : m_profile(profile) {}

    const OutputProfile& Desc() const { return m_profile; }
    // False for outputs of older drivers: no colour space and no stereo information.
    bool HasExtendedInterface() const { return m_profile.extendedInterface; }
    // The colour space the display runs in now (it may have changed since enumeration).
    uint32_t ColorSpace() const;
    // The modes of one format, in the output's order. Without `modes`, only the count; with
    // them, at most *count of them (kMoreData when more exist). Stereo is answered only by the
    // extended interface.
    HResult GetDisplayModeList(uint32_t format, uint32_t flags, uint32_t* count, DisplayModeDesc* modes) const;

private:
    OutputProfile m_profile;
};

}  // namespace host::gpu

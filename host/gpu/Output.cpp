#include "host/gpu/Output.h"

#include "host/gpu/SystemProfile.h"

namespace host::gpu {

uint32_t Output::ColorSpace() const
{
    const OutputProfile* current = FindCurrentOutput(m_profile.deviceName);
    return current != nullptr ? current->colorSpace : m_profile.colorSpace;
}

HResult Output::GetDisplayModeList(uint32_t format, uint32_t /*flags*/, uint32_t* count, DisplayModeDesc* modes) const
{
    if (count == nullptr)
        return kInvalidArg;
    uint32_t found = 0;
    for (const DisplayModeDesc& mode : m_profile.modes) {
        if (mode.format != format)
            continue;
        if (modes != nullptr) {
            if (found == *count)
                return kMoreData;
            modes[found] = mode;
            if (!m_profile.extendedInterface)
                modes[found].stereo = false;
        }
        ++found;
    }
    *count = found;
    return kOk;
}

}  // namespace host::gpu

#include "host/gpu/Output.h"

namespace host::gpu {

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

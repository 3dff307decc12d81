#include "host/gpu/Adapter.h"

#include "host/gpu/Device.h"

namespace host::gpu {

HResult Adapter::EnumOutputs(uint32_t index, Output* output) const
{
    if (index >= m_profile.outputs.size())
        return kNotFound;
    if (output != nullptr)
        *output = Output(m_profile.outputs[index]);
    return kOk;
}

HResult Adapter::CreateDevice(uint32_t featureLevel, Device** device) const
{
    if (featureLevel > m_profile.maxFeatureLevel)
        return kUnsupported;
    if (Failed(m_profile.deviceCreateResult))
        return m_profile.deviceCreateResult;
    if (device == nullptr)
        return kOk;
    *device = Device::Create(m_profile);
    return *device != nullptr ? kOk : kOutOfMemory;
}

HResult Adapter::GetUserModeDriverVersion(int64_t* version) const
{
    if (version == nullptr)
        return kInvalidArg;
    if (Failed(m_profile.userModeDriverVersionResult))
        return m_profile.userModeDriverVersionResult;
    *version = m_profile.userModeDriverVersion;
    return kOk;
}

}  // namespace host::gpu

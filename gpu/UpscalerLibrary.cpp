#include "gpu/UpscalerLibrary.h"

#include "host/upscale/SignedModule.h"

#include <string>

bool UpscalerLibrary::Load(std::string_view fileName, uint32_t signerVendorId)
{
    Free();
    const std::string path = host::upscale::ModuleFolder() + std::string(fileName);
    if (path.size() > kMaxPathCharacters)
        return false;
    if (signerVendorId != 0 && !host::upscale::VerifyModuleSignature(path, signerVendorId))
        return false;
    m_module = host::upscale::LoadModule(path);
    return m_module != nullptr;
}

void UpscalerLibrary::Free()
{
    host::upscale::FreeModule(m_module);
    m_module = nullptr;
}

void* UpscalerLibrary::Symbol(const char* name) const
{
    return m_module != nullptr ? m_module->Symbol(name) : nullptr;
}

#pragma once
// UpscalerLibrary: one upscaler library loaded from the module folder (the executable's), with
// its entry points found by name. Owned by the upscaler that loaded it; freed with it. Main
// thread.
#include <cstdint>
#include <string_view>

namespace host::upscale {
class Module;
}  // namespace host::upscale

class UpscalerLibrary {
public:
    static constexpr size_t kMaxPathCharacters = 260;

    UpscalerLibrary() = default;
    ~UpscalerLibrary() { Free(); }
    UpscalerLibrary(const UpscalerLibrary&) = delete;
    UpscalerLibrary& operator=(const UpscalerLibrary&) = delete;

    // Loads `fileName` from the module folder. With a signer, the file must carry that vendor's
    // valid signature first. False when the path is too long, the file is missing, the check
    // fails or the library cannot be loaded.
    bool Load(std::string_view fileName, uint32_t signerVendorId);
    void Free();
    bool IsLoaded() const { return m_module != nullptr; }
    // The entry point `name` as a function of type F; null when missing or not loaded.
    template <typename F>
    F Entry(const char* name) const
    {
        return reinterpret_cast<F>(Symbol(name));
    }

private:
    void* Symbol(const char* name) const;

    host::upscale::Module* m_module = nullptr;
};

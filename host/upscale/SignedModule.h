#pragma once
// The loader of the upscaler libraries. A library is a file in the module folder (the
// executable's folder unless a test names another) that ends in a signature record: the
// signer's PCI vendor id and a check value over the bytes before it. Loading a verified file
// gives a table of entry points by name; the libraries behind the tables are the in-process
// stand-ins of this folder, found by the file's name. Any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::upscale {

// The file names of the three libraries.
inline constexpr std::string_view kStreamlineModuleName = "sl.interposer.dll";
inline constexpr std::string_view kFsrModuleName = "amd_fidelityfx_dx12.dll";
inline constexpr std::string_view kXessModuleName = "libxess.dll";

// Whether `bytes` end in a signature record of `vendorId` whose check matches the bytes before it.
bool CheckSignatureRecord(const uint8_t* bytes, size_t size, uint32_t vendorId);
// The signature check of a file; false when it cannot be read.
bool VerifyModuleSignature(const std::string& path, uint32_t vendorId);
// The bytes of a library file named `name` signed by `vendorId`.
std::vector<uint8_t> SignedModuleBytes(std::string_view name, uint32_t vendorId);
// Writes a library file signed by `vendorId` (tools and tests place the libraries with it).
bool WriteSignedModule(const std::string& path, uint32_t vendorId);

// The folder the libraries are looked for in, ending in '/'.
std::string ModuleFolder();
// Test seam: another folder; empty restores the executable's folder.
void SetModuleFolder(const std::string& folder);

class Module {
public:
    virtual ~Module() = default;
    // The entry point of that name; null when the library has none.
    virtual void* Symbol(std::string_view name) const = 0;
};

// The library at `path`; null when the file is missing or no library of that name exists.
// Does not check the signature (VerifyModuleSignature does).
Module* LoadModule(const std::string& path);
void FreeModule(Module* module);

}  // namespace host::upscale
